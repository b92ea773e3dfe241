// Panels and the two layouts of the Windows Forms stand-in: a flow layout
// (left to right, right to left or top down) and a table layout with
// absolute, auto-sized and percentage columns and rows.
using System;
using System.Collections;
using System.Collections.Generic;
using System.ComponentModel;
using System.Drawing;
using System.Text;

namespace System.Windows.Forms
{
    public class Panel : ScrollableControl
    {
        public BorderStyle BorderStyle { get; set; }
        protected override Size DefaultSize { get { return new Size(200, 100); } }
        protected override Padding DefaultMargin { get { return new Padding(3); } }
        protected override int BorderWidth { get { return BorderStyle == BorderStyle.FixedSingle ? 1 : BorderStyle == BorderStyle.Fixed3D ? 2 : 0; } }
        public override bool AutoSize { get { return base.AutoSize; } set { base.AutoSize = value; } }
    }

    public class FlowLayoutPanel : Panel
    {
        public FlowDirection FlowDirection { get; set; } = FlowDirection.LeftToRight;
        public bool WrapContents { get; set; } = true;

        internal override void OnLayoutCore()
        {
            foreach (Control c in Controls.Items) if (c.AutoSize) c.SetBoundsCore(new Rectangle(c.Location, c.GetPreferredSize(Size.Empty)), true);
            var d = DisplayRectangle;
            bool rtl = RightToLeft == RightToLeft.Yes;
            if (FlowDirection == FlowDirection.TopDown || FlowDirection == FlowDirection.BottomUp)
            {
                int y = d.Y;
                foreach (Control c in Controls.Items)
                {
                    if (!c.BenchVisibleFlag) continue;
                    var m = c.Margin;
                    int x = rtl ? d.Right - m.Right - c.Width : d.X + m.Left;
                    y += m.Top;
                    c.SetBoundsCore(new Rectangle(x, y, c.Width, c.Height), true);
                    y += c.Height + m.Bottom;
                }
            }
            else
            {
                int x = rtl ? d.Right : d.X;
                foreach (Control c in Controls.Items)
                {
                    if (!c.BenchVisibleFlag) continue;
                    var m = c.Margin;
                    if (rtl) { x -= m.Right + c.Width; c.SetBoundsCore(new Rectangle(x, d.Y + m.Top, c.Width, c.Height), true); x -= m.Left; }
                    else { x += m.Left; c.SetBoundsCore(new Rectangle(x, d.Y + m.Top, c.Width, c.Height), true); x += c.Width + m.Right; }
                }
            }
            UpdateScrollBars();
        }
    }

    public abstract class TableLayoutStyle
    {
        public SizeType SizeType { get; set; }
    }
    public class ColumnStyle : TableLayoutStyle
    {
        public ColumnStyle() { }
        public ColumnStyle(SizeType sizeType) { SizeType = sizeType; }
        public ColumnStyle(SizeType sizeType, float width) { SizeType = sizeType; Width = width; }
        public float Width { get; set; }
    }
    public class RowStyle : TableLayoutStyle
    {
        public RowStyle() { }
        public RowStyle(SizeType sizeType) { SizeType = sizeType; }
        public RowStyle(SizeType sizeType, float height) { SizeType = sizeType; Height = height; }
        public float Height { get; set; }
    }
    public class TableLayoutStyleCollection<T> : IEnumerable where T : TableLayoutStyle
    {
        private readonly List<T> list = new List<T>();
        private readonly Control owner;
        internal TableLayoutStyleCollection(Control owner) { this.owner = owner; }
        public int Add(T style) { list.Add(style); owner.PerformLayout(); return list.Count - 1; }
        public void Clear() { list.Clear(); }
        public int Count { get { return list.Count; } }
        public T this[int i] { get { return list[i]; } }
        public IEnumerator GetEnumerator() { return list.GetEnumerator(); }
    }
    public sealed class TableLayoutColumnStyleCollection : TableLayoutStyleCollection<ColumnStyle> { internal TableLayoutColumnStyleCollection(Control o) : base(o) { } }
    public sealed class TableLayoutRowStyleCollection : TableLayoutStyleCollection<RowStyle> { internal TableLayoutRowStyleCollection(Control o) : base(o) { } }

    public sealed class TableLayoutControlCollection : ControlCollection
    {
        private readonly TableLayoutPanel table;
        public TableLayoutControlCollection(TableLayoutPanel container) : base(container) { table = container; }
        public TableLayoutPanel Container { get { return table; } }
        public void Add(Control control, int column, int row)
        {
            table.SetCellPositionCore(control, column, row);
            base.Add(control);
        }
    }

    public class TableLayoutPanel : Panel
    {
        private readonly Dictionary<Control, Point> cells = new Dictionary<Control, Point>();
        private int columnCount, rowCount;
        public TableLayoutPanel()
        {
            ColumnStyles = new TableLayoutColumnStyleCollection(this);
            RowStyles = new TableLayoutRowStyleCollection(this);
        }
        protected override ControlCollection CreateControlsInstance() { return new TableLayoutControlCollection(this); }
        public new TableLayoutControlCollection Controls { get { return (TableLayoutControlCollection)base.Controls; } }
        public TableLayoutColumnStyleCollection ColumnStyles { get; private set; }
        public TableLayoutRowStyleCollection RowStyles { get; private set; }
        public int ColumnCount { get { return columnCount; } set { columnCount = value; PerformLayout(); } }
        public int RowCount { get { return rowCount; } set { rowCount = value; PerformLayout(); } }

        internal void SetCellPositionCore(Control c, int column, int row) { cells[c] = new Point(column, row); }
        public int GetColumn(Control c) { return GetCell(c).X; }
        private Point GetCell(Control c) { Point p; return cells.TryGetValue(c, out p) ? p : new Point(-1, -1); }

        /// <summary>Column widths: absolute, auto-sized to the widest control of
        /// the column, or a percentage of what is left. With RightToLeft on, column 0 is rightmost.</summary>
        internal override void OnLayoutCore()
        {
            var items = Controls.Items;
            int cols = Math.Max(Math.Max(columnCount, ColumnStyles.Count), 1);
            int rows = Math.Max(Math.Max(rowCount, RowStyles.Count), 1);
            // place controls without a cell in the next free cells, row by row
            var used = new HashSet<Point>();
            foreach (var c in items) { Point p; if (cells.TryGetValue(c, out p) && p.X >= 0) used.Add(p); }
            int next = 0;
            foreach (var c in items)
            {
                Point p;
                if (cells.TryGetValue(c, out p) && p.X >= 0) continue;
                while (used.Contains(new Point(next % cols, next / cols))) next++;
                p = new Point(next % cols, next / cols); cells[c] = p; used.Add(p); next++;
            }
            foreach (var c in items) { rows = Math.Max(rows, cells[c].Y + 1); if (c.AutoSize) c.SetBoundsCore(new Rectangle(c.Location, c.GetPreferredSize(Size.Empty)), true); }

            var d = DisplayRectangle;
            var widths = new int[cols];
            float percentTotal = 0;
            int fixedTotal = 0;
            for (int i = 0; i < cols; i++)
            {
                var st = i < ColumnStyles.Count ? ColumnStyles[i] : new ColumnStyle(SizeType.AutoSize);
                if (st.SizeType == SizeType.Absolute) widths[i] = (int)st.Width;
                else if (st.SizeType == SizeType.AutoSize)
                {
                    foreach (var c in items) if (cells[c].X == i && c.BenchVisibleFlag) widths[i] = Math.Max(widths[i], c.Width + c.Margin.Horizontal);
                }
                else percentTotal += st.Width;
                if (st.SizeType != SizeType.Percent) fixedTotal += widths[i];
            }
            int rest = Math.Max(0, d.Width - fixedTotal);
            for (int i = 0; i < cols; i++)
            {
                var st = i < ColumnStyles.Count ? ColumnStyles[i] : null;
                if (st != null && st.SizeType == SizeType.Percent) widths[i] = percentTotal > 0 ? (int)(rest * st.Width / percentTotal) : 0;
            }
            var heights = new int[rows];
            float rowPercent = 0; int rowFixed = 0;
            for (int j = 0; j < rows; j++)
            {
                var st = j < RowStyles.Count ? RowStyles[j] : null;
                if (st == null || st.SizeType == SizeType.Percent) { rowPercent += st == null ? 100f / rows : st.Height; continue; }
                if (st.SizeType == SizeType.Absolute) heights[j] = (int)st.Height;
                else foreach (var c in items) if (cells[c].Y == j) heights[j] = Math.Max(heights[j], c.Height + c.Margin.Vertical);
                rowFixed += heights[j];
            }
            int rowRest = Math.Max(0, d.Height - rowFixed);
            for (int j = 0; j < rows; j++)
            {
                var st = j < RowStyles.Count ? RowStyles[j] : null;
                if (st == null || st.SizeType == SizeType.Percent) heights[j] = rowPercent > 0 ? (int)(rowRest * (st == null ? 100f / rows : st.Height) / rowPercent) : 0;
            }
            bool rtl = RightToLeft == RightToLeft.Yes;
            foreach (var c in items)
            {
                if (!c.BenchVisibleFlag) continue;
                var p = cells[c];
                if (p.X >= cols || p.Y >= rows) continue;
                int x = 0; for (int i = 0; i < p.X; i++) x += widths[i];
                int cellX = rtl ? d.Right - x - widths[p.X] : d.X + x;
                int y = d.Y; for (int j = 0; j < p.Y; j++) y += heights[j];
                var cell = new Rectangle(cellX, y, widths[p.X], heights[p.Y]);
                var m = c.Margin;
                var inner = new Rectangle(cell.X + m.Left, cell.Y + m.Top, Math.Max(0, cell.Width - m.Horizontal), Math.Max(0, cell.Height - m.Vertical));
                Rectangle r;
                if (c.Dock == DockStyle.Fill) r = inner;
                else
                {
                    int w = c.Width, h = c.Height;
                    var a = c.Anchor;
                    bool l = (a & AnchorStyles.Left) != 0, rr = (a & AnchorStyles.Right) != 0, t = (a & AnchorStyles.Top) != 0, b = (a & AnchorStyles.Bottom) != 0;
                    if (rtl) { var tmp = l; l = rr; rr = tmp; }
                    int rx = l && rr ? inner.X : l ? inner.X : rr ? inner.Right - w : inner.X + (inner.Width - w) / 2;
                    if (l && rr) w = inner.Width;
                    int ry = t && b ? inner.Y : t ? inner.Y : b ? inner.Bottom - h : inner.Y + (inner.Height - h) / 2;
                    if (t && b) h = inner.Height;
                    r = new Rectangle(rx, ry, w, h);
                }
                c.SetBoundsCore(r, true);
            }
        }
    }
}
