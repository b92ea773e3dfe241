// The control tree of the Windows Forms stand-in: every control with its
// properties, children and docking order, docked as Windows Forms docks them,
// and scroll bars that show when the children reach past the client area.
using System;
using System.Collections;
using System.Collections.Generic;
using System.ComponentModel;
using System.Drawing;
using System.Text;

namespace System.Windows.Forms
{
    public class ScrollProperties
    {
        private readonly ScrollableControl owner;
        internal bool visible, userHidden;
        internal ScrollProperties(ScrollableControl owner) { this.owner = owner; Enabled = true; Maximum = 100; }
        public bool Enabled { get; set; }
        public int Maximum { get; set; }
        public int Value { get; set; }
        public bool Visible
        {
            get { return visible; }
            set { visible = value; userHidden = !value; }
        }
    }
    public sealed class HScrollProperties : ScrollProperties { internal HScrollProperties(ScrollableControl o) : base(o) { } }
    public sealed class VScrollProperties : ScrollProperties { internal VScrollProperties(ScrollableControl o) : base(o) { } }

    public class ControlCollection : IList, IEnumerable
    {
        private readonly List<Control> list = new List<Control>();
        private readonly Control owner;
        public ControlCollection(Control owner) { this.owner = owner; }
        public Control Owner { get { return owner; } }

        public virtual void Add(Control value)
        {
            if (value == null) return;
            if (value == owner) throw new ArgumentException("A circular control reference has been made. A control cannot be owned by or parented to itself.");
            if (value is Form) throw new ArgumentException("Top-level control cannot be added to a control.");
            if (value.Parent != null) value.Parent.Controls.Remove(value);
            list.Add(value);
            value.SetParent(owner);
            owner.BenchChildrenChanged();
        }
        public virtual void AddRange(Control[] controls) { foreach (var c in controls) Add(c); }
        public virtual void Remove(Control value)
        {
            if (value == null || !list.Remove(value)) return;
            value.SetParent(null);
            owner.BenchChildrenChanged();
        }
        public void RemoveAt(int index) { Remove(list[index]); }  // IList's
        public virtual void Clear()
        {
            var copy = list.ToArray();
            list.Clear();
            foreach (var c in copy) c.SetParent(null);
            owner.BenchChildrenChanged();
        }
        public bool Contains(Control c) { return list.Contains(c); }
        public int IndexOf(Control c) { return list.IndexOf(c); }
        public int Count { get { return list.Count; } }
        public Control this[int index] { get { return list[index]; } }
        public Control this[string key]
        {
            get { foreach (var c in list) if (string.Equals(c.Name, key, StringComparison.OrdinalIgnoreCase)) return c; return null; }
        }
        public IEnumerator GetEnumerator() { return list.ToArray().GetEnumerator(); }
        internal List<Control> Items { get { return list; } }

        // IList
        int IList.Add(object value) { Add((Control)value); return list.Count - 1; }
        bool IList.Contains(object value) { return list.Contains(value as Control); }
        int IList.IndexOf(object value) { return list.IndexOf(value as Control); }
        void IList.Insert(int index, object value) { throw new NotSupportedException(); }
        void IList.Remove(object value) { Remove(value as Control); }
        object IList.this[int index] { get { return list[index]; } set { throw new NotSupportedException(); } }
        bool IList.IsFixedSize { get { return false; } }
        bool IList.IsReadOnly { get { return false; } }
        void ICollection.CopyTo(Array array, int index) { ((ICollection)list).CopyTo(array, index); }
        bool ICollection.IsSynchronized { get { return false; } }
        object ICollection.SyncRoot { get { return this; } }
    }

    public class Control : Component, IWin32Window
    {
        private Control parent;
        private readonly ControlCollection controls;
        private Rectangle bounds;
        private string text = "";
        private Font font;
        private Color foreColor = Color.Empty, backColor = Color.Empty;
        private RightToLeft rightToLeft = RightToLeft.Inherit;
        private DockStyle dock = DockStyle.None;
        private Padding padding, margin;
        private bool visible = true, enabled = true, autoSize;
        private bool inLayout;
        private static readonly Font defaultFont = new Font("Microsoft Sans Serif", 8.25f);

        public Control()
        {
            controls = CreateControlsInstance();
            margin = DefaultMargin;
            padding = DefaultPadding;
            var s = DefaultSize;
            bounds = new Rectangle(0, 0, s.Width, s.Height);
            Anchor = AnchorStyles.Top | AnchorStyles.Left;
            Cursor = Cursors.Default;
        }
        public Control(string text) : this() { Text = text; }

        protected virtual ControlCollection CreateControlsInstance() { return new ControlCollection(this); }
        protected virtual Size DefaultSize { get { return Size.Empty; } }
        protected virtual Padding DefaultMargin { get { return new Padding(3); } }
        protected virtual Padding DefaultPadding { get { return Padding.Empty; } }
        public static Color DefaultForeColor { get { return Color.FromKnownColor(KnownColor.ControlText); } }
        public static Color DefaultBackColor { get { return Color.FromKnownColor(KnownColor.Control); } }

        public string Name { get; set; } = "";
        public object Tag { get; set; }
        public Cursor Cursor { get; set; }
        public AnchorStyles Anchor { get; set; }
        public IntPtr Handle { get { return new IntPtr(GetHashCode()); } }
        public bool IsDisposed { get; private set; }
        public bool Disposing { get { return false; } }

        public ControlCollection Controls { get { return controls; } }
        public Control Parent
        {
            get { return parent; }
            set { if (value == parent) return; if (parent != null) parent.Controls.Remove(this); if (value != null) value.Controls.Add(this); }
        }
        internal void SetParent(Control p) { parent = p; }
        public Form FindForm() { var c = parent; while (c != null && !(c is Form)) c = c.parent; return c as Form; }
        public bool Contains(Control ctl) { while (ctl != null) { ctl = ctl.parent; if (ctl == this) return true; } return false; }

        public virtual string Text
        {
            get { return text; }
            set
            {
                value = value ?? "";
                if (value == text) return;
                text = value;
                OnTextChanged(EventArgs.Empty);
                if (autoSize && parent != null) parent.PerformLayout();
            }
        }

        public virtual Font Font
        {
            get { return font ?? (parent != null ? parent.Font : defaultFont); }
            set { font = value; if (parent != null) parent.PerformLayout(); }
        }
        internal bool BenchFontSet { get { return font != null; } }

        public virtual Color ForeColor
        {
            get { return !foreColor.IsEmpty ? foreColor : parent != null ? parent.ForeColor : DefaultForeColor; }
            set { foreColor = value; }
        }
        public virtual Color BackColor
        {
            get { return !backColor.IsEmpty ? backColor : parent != null ? parent.BackColor : DefaultBackColor; }
            set { backColor = value; }
        }

        public virtual RightToLeft RightToLeft
        {
            get
            {
                if (rightToLeft != RightToLeft.Inherit) return rightToLeft;
                return parent != null ? parent.RightToLeft : RightToLeft.No;
            }
            set
            {
                if (!Enum.IsDefined(typeof(RightToLeft), value)) throw new InvalidEnumArgumentException("value", (int)value, typeof(RightToLeft));
                rightToLeft = value;
            }
        }

        public virtual DockStyle Dock
        {
            get { return dock; }
            set
            {
                if (!Enum.IsDefined(typeof(DockStyle), value)) throw new InvalidEnumArgumentException("value", (int)value, typeof(DockStyle));
                dock = value; if (parent != null) parent.PerformLayout();
            }
        }

        public Padding Padding { get { return padding; } set { padding = value; PerformLayout(); } }
        public Padding Margin { get { return margin; } set { margin = value; if (parent != null) parent.PerformLayout(); } }

        public virtual bool AutoSize
        {
            get { return autoSize; }
            set { autoSize = value; if (parent != null) parent.PerformLayout(); }
        }
        public virtual bool AutoEllipsis { get; set; }

        // Visible and Enabled: the getters report the effective state (own flag
        // and every parent's), as the real ones do; a form is visible only while shown.
        public bool Visible
        {
            get { return GetVisibleCore(); }
            set
            {
                if (visible == value) return;
                visible = value;
                if (parent != null) parent.PerformLayout();
            }
        }
        protected virtual bool GetVisibleCore() { return visible && (parent == null || parent.GetVisibleCore()); }
        internal bool BenchVisibleFlag { get { return visible; } set { visible = value; } }
        public void Show() { Visible = true; }
        public void Hide() { Visible = false; }

        public bool Enabled
        {
            get { return enabled && (parent == null || parent.Enabled); }
            set { enabled = value; }
        }
        public bool CanSelect { get { return Visible && Enabled; } }

        // Geometry.
        public Rectangle Bounds { get { return bounds; } set { SetBoundsCore(value, false); } }
        public Point Location { get { return bounds.Location; } set { SetBoundsCore(new Rectangle(value, bounds.Size), false); } }
        public virtual Size Size { get { return bounds.Size; } set { SetBoundsCore(new Rectangle(bounds.Location, value), false); } }
        public int Width { get { return bounds.Width; } set { Size = new Size(value, bounds.Height); } }
        public int Height { get { return bounds.Height; } set { Size = new Size(bounds.Width, value); } }
        public int Left { get { return bounds.X; } set { Location = new Point(value, bounds.Y); } }
        public int Top { get { return bounds.Y; } set { Location = new Point(bounds.X, value); } }
        public int Right { get { return bounds.Right; } }
        public int Bottom { get { return bounds.Bottom; } }

        protected virtual int BorderWidth { get { return 0; } }
        public virtual Size ClientSize
        {
            get { int b = BorderWidth * 2; return new Size(Math.Max(0, bounds.Width - b), Math.Max(0, bounds.Height - b)); }
            set { int b = BorderWidth * 2; Size = new Size(value.Width + b, value.Height + b); }
        }
        public virtual Rectangle DisplayRectangle
        {
            get
            {
                var c = ClientSize;
                return new Rectangle(padding.Left, padding.Top, Math.Max(0, c.Width - padding.Horizontal), Math.Max(0, c.Height - padding.Vertical));
            }
        }

        internal void SetBoundsCore(Rectangle r, bool fromLayout)
        {
            var old = bounds;
            bounds = r;
            if (old.Size != r.Size) PerformLayout();
            if (old.Location != r.Location) OnMove(EventArgs.Empty);
            if (!fromLayout && parent != null && old != r) parent.PerformLayout();
        }

        public virtual Size GetPreferredSize(Size proposedSize)
        {
            // A rough text measure: enough to make auto-sized labels and
            // table columns depend on their texts and fonts.
            var f = Font;
            float px = f.SizeInPoints * 96f / 72f;
            int w = (int)Math.Ceiling(Text.Length * px * 0.55f) + padding.Horizontal + 4;
            int h = (int)Math.Ceiling(px * 1.25f) + padding.Vertical + 4;
            return new Size(w, h);
        }

        // Layout.
        public void PerformLayout()
        {
            if (inLayout) return;
            inLayout = true;
            try { OnLayoutCore(); }
            finally { inLayout = false; }
            OnLayout(EventArgs.Empty);
        }
        internal void BenchChildrenChanged() { PerformLayout(); }

        internal virtual void OnLayoutCore()
        {
            foreach (Control c in controls.Items) if (c.autoSize && c.dock == DockStyle.None) c.SetBoundsCore(new Rectangle(c.bounds.Location, c.GetPreferredSize(Size.Empty)), true);
            DockLayout(DisplayRectangle);
        }

        /// <summary>Docking as in Windows Forms: in the reverse of the order in
        /// which the controls were added (the last one first), each docked
        /// control takes its edge of what is left; hidden controls take nothing.</summary>
        internal void DockLayout(Rectangle space)
        {
            var items = controls.Items;
            for (int i = items.Count - 1; i >= 0; i--)
            {
                var c = items[i];
                if (!c.visible || c.dock == DockStyle.None) continue;
                Rectangle r;
                switch (c.dock)
                {
                    case DockStyle.Top:
                        r = new Rectangle(space.X, space.Y, space.Width, c.bounds.Height);
                        space = new Rectangle(space.X, space.Y + r.Height, space.Width, Math.Max(0, space.Height - r.Height));
                        break;
                    case DockStyle.Bottom:
                        r = new Rectangle(space.X, space.Bottom - c.bounds.Height, space.Width, c.bounds.Height);
                        space = new Rectangle(space.X, space.Y, space.Width, Math.Max(0, space.Height - r.Height));
                        break;
                    case DockStyle.Left:
                        r = new Rectangle(space.X, space.Y, c.bounds.Width, space.Height);
                        space = new Rectangle(space.X + r.Width, space.Y, Math.Max(0, space.Width - r.Width), space.Height);
                        break;
                    case DockStyle.Right:
                        r = new Rectangle(space.Right - c.bounds.Width, space.Y, c.bounds.Width, space.Height);
                        space = new Rectangle(space.X, space.Y, Math.Max(0, space.Width - r.Width), space.Height);
                        break;
                    default:
                        r = space;
                        break;
                }
                c.SetBoundsCore(r, true);
            }
        }

        protected override void Dispose(bool disposing)
        {
            if (disposing && !IsDisposed)
            {
                IsDisposed = true;
                foreach (Control c in controls.Items.ToArray()) c.Dispose();
                if (parent != null) parent.Controls.Remove(this);
            }
            base.Dispose(disposing);
        }

        // Events.
        public event EventHandler Click;
        public event EventHandler TextChanged;
        public event EventHandler Move;
        public event EventHandler Layout;

        protected virtual void OnClick(EventArgs e) { var h = Click; if (h != null) h(this, e); }
        protected virtual void OnTextChanged(EventArgs e) { var h = TextChanged; if (h != null) h(this, e); }
        protected virtual void OnMove(EventArgs e) { var h = Move; if (h != null) h(this, e); }
        protected virtual void OnLayout(EventArgs e) { var h = Layout; if (h != null) h(this, e); }
        internal void BenchRaiseClick() { OnClick(EventArgs.Empty); }

        public override string ToString() { return GetType().FullName + ", Text: " + text; }
    }

    public class ScrollableControl : Control
    {
        private bool autoScroll;
        public ScrollableControl()
        {
            HorizontalScroll = new HScrollProperties(this);
            VerticalScroll = new VScrollProperties(this);
        }
        public virtual bool AutoScroll { get { return autoScroll; } set { autoScroll = value; PerformLayout(); } }
        public Size AutoScrollMinSize { get; set; }
        public HScrollProperties HorizontalScroll { get; private set; }
        public VScrollProperties VerticalScroll { get; private set; }

        internal override void OnLayoutCore()
        {
            base.OnLayoutCore();
            UpdateScrollBars();
        }

        /// <summary>With AutoScroll on, a scroll bar shows when the children
        /// reach past the client area (the vertical one taking 17 pixels of
        /// width), unless the script hid or disabled it.</summary>
        internal void UpdateScrollBars()
        {
            if (!autoScroll) { HorizontalScroll.visible = false; VerticalScroll.visible = false; return; }
            int w = AutoScrollMinSize.Width, h = AutoScrollMinSize.Height;
            foreach (Control c in Controls.Items)
            {
                if (!c.BenchVisibleFlag || c.Dock != DockStyle.None) continue;
                w = Math.Max(w, c.Right + c.Margin.Right + Padding.Right);
                h = Math.Max(h, c.Bottom + c.Margin.Bottom + Padding.Bottom);
            }
            var client = ClientSize;
            bool v = h > client.Height;
            VerticalScroll.visible = v && !VerticalScroll.userHidden;
            int avail = client.Width - (VerticalScroll.visible ? 17 : 0);
            bool hs = w > avail && HorizontalScroll.Enabled && HorizontalScroll.Maximum > 0;
            HorizontalScroll.visible = hs && !HorizontalScroll.userHidden;
        }
    }

    public class ContainerControl : ScrollableControl
    {
    }
}
