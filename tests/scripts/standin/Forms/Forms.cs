// Headless stand-in for the parts of System.Windows.Forms that the suite's
// PowerShell scripts use. It records every control with its properties,
// children and docking order, and lays the controls out the way Windows Forms
// does (docked controls in the reverse of the order they were added, flow and
// table layouts), in logical coordinates (right-to-left mirroring of a form
// is not applied to the numbers).
//
// Form.ShowDialog raises Load and Shown and then hands control to the test
// (Nivra.Bench.Ui.OnShowDialog, or the PowerShell script named by the
// environment variable NIVRA_BENCH_DRIVER, which receives the form as
// $args[0]); the test clicks buttons, check boxes and link labels through
// Nivra.Bench.Ui.Click, reads texts, colours, fonts, sizes, visibility and
// enabled states, and reads what MessageBox.Show was asked to show
// (Nivra.Bench.Ui.MessageBoxes), answering as it says
// (Nivra.Bench.Ui.MessageBoxAnswers). Application.DoEvents returns at once.
using System;
using System.Collections;
using System.Collections.Generic;
using System.ComponentModel;
using System.Drawing;
using System.Text;

namespace Nivra.Bench
{
    public sealed class MessageBoxCall
    {
        public object Owner;
        public string Text;
        public string Caption;
        public System.Windows.Forms.MessageBoxButtons Buttons;
        public System.Windows.Forms.MessageBoxIcon Icon;
        public System.Windows.Forms.MessageBoxDefaultButton DefaultButton;
        public System.Windows.Forms.MessageBoxOptions Options;
        public System.Windows.Forms.DialogResult Result;
        public override string ToString() { return "[" + Icon + "] " + Caption + ": " + Text; }
    }

    public sealed class FolderBrowserCall
    {
        public string Description;
        public string SelectedPath;
        public System.Windows.Forms.DialogResult Result;
    }

    /// <summary>Test-side control of the headless Windows Forms.</summary>
    public static class Ui
    {
        public static Action<System.Windows.Forms.Form> OnShowDialog;
        public static Action OnDoEvents;
        public static readonly List<MessageBoxCall> MessageBoxes = new List<MessageBoxCall>();
        public static readonly Queue<System.Windows.Forms.DialogResult> MessageBoxAnswers = new Queue<System.Windows.Forms.DialogResult>();
        public static readonly List<FolderBrowserCall> FolderBrowsers = new List<FolderBrowserCall>();
        public static System.Windows.Forms.DialogResult FolderBrowserResult = System.Windows.Forms.DialogResult.Cancel;
        public static string FolderBrowserSelection;
        public static readonly List<System.Windows.Forms.Form> ShownForms = new List<System.Windows.Forms.Form>();
        public static int DoEventsCount;
        public static bool VisualStylesEnabled;
        public static bool CompatibleTextRendering = true;

        public static void Reset()
        {
            OnShowDialog = null; OnDoEvents = null;
            MessageBoxes.Clear(); MessageBoxAnswers.Clear(); FolderBrowsers.Clear();
            FolderBrowserResult = System.Windows.Forms.DialogResult.Cancel; FolderBrowserSelection = null;
            ShownForms.Clear(); DoEventsCount = 0; VisualStylesEnabled = false; CompatibleTextRendering = true;
            Fonts.Reset();
        }

        /// <summary>A user's click: a button is pressed, a check box toggled, a link followed.
        /// Like a user, a test cannot click what is hidden or disabled.</summary>
        public static void Click(System.Windows.Forms.Control c)
        {
            if (c == null) throw new ArgumentNullException("c");
            if (!c.Visible) throw new InvalidOperationException("cannot click '" + c.Text + "': it is not visible");
            if (!c.Enabled) throw new InvalidOperationException("cannot click '" + c.Text + "': it is disabled");
            var link = c as System.Windows.Forms.LinkLabel;
            if (link != null) { link.BenchFollow(); return; }
            var cb = c as System.Windows.Forms.CheckBox;
            if (cb != null) { cb.BenchToggle(); return; }
            var b = c as System.Windows.Forms.Button;
            if (b != null) { b.PerformClick(); return; }
            c.BenchRaiseClick();
        }

        /// <summary>The user types a text into a text box.</summary>
        public static void Type(System.Windows.Forms.TextBox t, string text)
        {
            if (!t.Visible || !t.Enabled || t.ReadOnly) throw new InvalidOperationException("cannot type into this text box");
            t.Text = text;
        }

        /// <summary>The window's close box.</summary>
        public static bool CloseBox(System.Windows.Forms.Form f) { return f.BenchClose(System.Windows.Forms.CloseReason.UserClosing); }

        /// <summary>Raises the form's Shown event once more.</summary>
        public static void RaiseShown(System.Windows.Forms.Form f) { f.BenchRaiseShown(); }

        /// <summary>The control's own Visible flag, independent of its parents.</summary>
        public static bool VisibleSet(System.Windows.Forms.Control c) { return c.BenchVisibleFlag; }

        /// <summary>Whether the control's own font was set (else it is the parent's, ambient).</summary>
        public static bool FontSet(System.Windows.Forms.Control c) { return c.BenchFontSet; }

        /// <summary>Text picture of a control tree, one control a line.</summary>
        public static string Describe(System.Windows.Forms.Control root)
        {
            var sb = new StringBuilder(); Describe(root, 0, sb); return sb.ToString();
        }
        private static void Describe(System.Windows.Forms.Control c, int depth, StringBuilder sb)
        {
            sb.Append(new string(' ', depth * 2)).Append(c.GetType().Name);
            if (!string.IsNullOrEmpty(c.Name)) sb.Append(" #").Append(c.Name);
            sb.Append(" dock=").Append(c.Dock).Append(" bounds=").Append(c.Bounds);
            if (!c.BenchVisibleFlag) sb.Append(" hidden");
            if (!string.IsNullOrEmpty(c.Text)) sb.Append(" text=\"").Append(c.Text).Append('"');
            sb.Append('\n');
            foreach (System.Windows.Forms.Control ch in c.Controls) Describe(ch, depth + 1, sb);
        }

        internal static void RunDriver(System.Windows.Forms.Form f)
        {
            if (OnShowDialog != null) { OnShowDialog(f); return; }
            var path = Environment.GetEnvironmentVariable("NIVRA_BENCH_DRIVER");
            if (string.IsNullOrEmpty(path)) return;
            // Run the driver script in the calling PowerShell runspace (same thread).
            var sbType = System.Type.GetType("System.Management.Automation.ScriptBlock, System.Management.Automation", true);
            var create = sbType.GetMethod("Create", new[] { typeof(string) });
            var block = create.Invoke(null, new object[] { System.IO.File.ReadAllText(path) });
            var invoke = sbType.GetMethod("Invoke", new[] { typeof(object[]) });
            try { invoke.Invoke(block, new object[] { new object[] { f } }); }
            catch (System.Reflection.TargetInvocationException e) { throw e.InnerException; }
        }
    }
}

namespace System.Windows.Forms
{
    public enum DockStyle { None = 0, Top = 1, Bottom = 2, Left = 3, Right = 4, Fill = 5 }
    [Flags] public enum AnchorStyles { None = 0, Top = 1, Bottom = 2, Left = 4, Right = 8 }
    public enum RightToLeft { No = 0, Yes = 1, Inherit = 2 }
    public enum FormStartPosition { Manual = 0, CenterScreen = 1, WindowsDefaultLocation = 2, WindowsDefaultBounds = 3, CenterParent = 4 }
    public enum FormBorderStyle { None = 0, FixedSingle = 1, Fixed3D = 2, FixedDialog = 3, Sizable = 4, FixedToolWindow = 5, SizableToolWindow = 6 }
    public enum FormWindowState { Normal = 0, Minimized = 1, Maximized = 2 }
    public enum FlatStyle { Flat = 0, Popup = 1, Standard = 2, System = 3 }
    public enum BorderStyle { None = 0, FixedSingle = 1, Fixed3D = 2 }
    public enum ScrollBars { None = 0, Horizontal = 1, Vertical = 2, Both = 3 }
    public enum PictureBoxSizeMode { Normal = 0, StretchImage = 1, AutoSize = 2, CenterImage = 3, Zoom = 4 }
    public enum ProgressBarStyle { Blocks = 0, Continuous = 1, Marquee = 2 }
    public enum FlowDirection { LeftToRight = 0, TopDown = 1, RightToLeft = 2, BottomUp = 3 }
    public enum SizeType { AutoSize = 0, Absolute = 1, Percent = 2 }
    public enum HorizontalAlignment { Left = 0, Right = 1, Center = 2 }
    public enum LinkBehavior { SystemDefault = 0, AlwaysUnderline = 1, HoverUnderline = 2, NeverUnderline = 3 }
    public enum AutoScaleMode { None = 0, Font = 1, Dpi = 2, Inherit = 3 }
    public enum AutoSizeMode { GrowAndShrink = 0, GrowOnly = 1 }
    public enum CheckState { Unchecked = 0, Checked = 1, Indeterminate = 2 }
    public enum Appearance { Normal = 0, Button = 1 }
    public enum ImageLayout { None = 0, Tile = 1, Center = 2, Stretch = 3, Zoom = 4 }
    public enum TableLayoutPanelCellBorderStyle { None = 0, Single = 1, Inset = 2, InsetDouble = 3, Outset = 4, OutsetDouble = 5, OutsetPartial = 6 }
    public enum TableLayoutPanelGrowStyle { FixedSize = 0, AddRows = 1, AddColumns = 2 }
    public enum CloseReason { None = 0, WindowsShutDown = 1, MdiFormClosing = 2, UserClosing = 3, TaskManagerClosing = 4, FormOwnerClosing = 5, ApplicationExitCall = 6 }
    public enum MessageBoxButtons { OK = 0, OKCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5, CancelTryContinue = 6 }
    public enum MessageBoxIcon { None = 0, Hand = 16, Stop = 16, Error = 16, Question = 32, Exclamation = 48, Warning = 48, Asterisk = 64, Information = 64 }
    public enum MessageBoxDefaultButton { Button1 = 0, Button2 = 256, Button3 = 512, Button4 = 768 }
    [Flags] public enum MessageBoxOptions { ServiceNotification = 0x200000, DefaultDesktopOnly = 0x20000, RightAlign = 0x80000, RtlReading = 0x100000 }
    public enum DialogResult { None = 0, OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7, TryAgain = 10, Continue = 11 }

    public interface IWin32Window { IntPtr Handle { get; } }
    public interface IButtonControl { DialogResult DialogResult { get; set; } void NotifyDefault(bool value); void PerformClick(); }

    [Serializable]
    public struct Padding
    {
        private int left, top, right, bottom;
        public static readonly Padding Empty = new Padding(0);
        public Padding(int all) { left = top = right = bottom = all; }
        public Padding(int left, int top, int right, int bottom) { this.left = left; this.top = top; this.right = right; this.bottom = bottom; }
        public int All
        {
            get { return (left == top && top == right && right == bottom) ? left : -1; }
            set { left = top = right = bottom = value; }
        }
        public int Left { get { return left; } set { left = value; } }
        public int Top { get { return top; } set { top = value; } }
        public int Right { get { return right; } set { right = value; } }
        public int Bottom { get { return bottom; } set { bottom = value; } }
        public int Horizontal { get { return left + right; } }
        public int Vertical { get { return top + bottom; } }
        public Size Size { get { return new Size(Horizontal, Vertical); } }
        public static bool operator ==(Padding a, Padding b) { return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom; }
        public static bool operator !=(Padding a, Padding b) { return !(a == b); }
        public override bool Equals(object o) { return o is Padding && (Padding)o == this; }
        public override int GetHashCode() { return left ^ (top << 8) ^ (right << 16) ^ (bottom << 24); }
        public override string ToString() { return "{Left=" + left + ",Top=" + top + ",Right=" + right + ",Bottom=" + bottom + "}"; }
    }

    public sealed class Cursor
    {
        private readonly string name;
        internal Cursor(string name) { this.name = name; }
        public override string ToString() { return "[Cursor: " + name + "]"; }
    }

    public static class Cursors
    {
        public static readonly Cursor Default = new Cursor("Default");
        public static readonly Cursor Arrow = new Cursor("Arrow");
        public static readonly Cursor Hand = new Cursor("Hand");
        public static readonly Cursor WaitCursor = new Cursor("WaitCursor");
        public static readonly Cursor IBeam = new Cursor("IBeam");
        public static readonly Cursor AppStarting = new Cursor("AppStarting");
    }

    public class ScrollProperties
    {
        private readonly ScrollableControl owner;
        internal bool visible, userHidden;
        internal ScrollProperties(ScrollableControl owner) { this.owner = owner; Enabled = true; Maximum = 100; SmallChange = 1; LargeChange = 10; }
        public bool Enabled { get; set; }
        public int Maximum { get; set; }
        public int Minimum { get; set; }
        public int Value { get; set; }
        public int SmallChange { get; set; }
        public int LargeChange { get; set; }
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
            if (value is Form && ((Form)value).TopLevel) throw new ArgumentException("Top-level control cannot be added to a control.");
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
        public void RemoveAt(int index) { Remove(list[index]); }
        public virtual void Clear()
        {
            var copy = list.ToArray();
            list.Clear();
            foreach (var c in copy) c.SetParent(null);
            owner.BenchChildrenChanged();
        }
        public bool Contains(Control c) { return list.Contains(c); }
        public int IndexOf(Control c) { return list.IndexOf(c); }
        public int GetChildIndex(Control c) { int i = list.IndexOf(c); if (i < 0) throw new ArgumentException("Child not found."); return i; }
        public void SetChildIndex(Control c, int index)
        {
            if (!list.Remove(c)) throw new ArgumentException("Child not found.");
            if (index < 0 || index > list.Count) index = list.Count;
            list.Insert(index, c);
            owner.BenchChildrenChanged();
        }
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
        private int layoutSuspend;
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
        public static Font DefaultFont { get { return defaultFont; } }
        public static Color DefaultForeColor { get { return Color.FromKnownColor(KnownColor.ControlText); } }
        public static Color DefaultBackColor { get { return Color.FromKnownColor(KnownColor.Control); } }

        public string Name { get; set; } = "";
        public object Tag { get; set; }
        public int TabIndex { get; set; }
        public bool TabStop { get; set; } = true;
        public Cursor Cursor { get; set; }
        public AnchorStyles Anchor { get; set; }
        public bool UseWaitCursor { get; set; }
        public Size MinimumSize { get; set; }
        public Size MaximumSize { get; set; }
        public IntPtr Handle { get { IsHandleCreated = true; return new IntPtr(GetHashCode()); } }
        public bool IsHandleCreated { get; private set; }
        public bool IsDisposed { get; private set; }
        public bool Disposing { get { return false; } }
        public bool Focused { get; private set; }

        public ControlCollection Controls { get { return controls; } }
        public Control Parent
        {
            get { return parent; }
            set { if (value == parent) return; if (parent != null) parent.Controls.Remove(this); if (value != null) value.Controls.Add(this); }
        }
        internal void SetParent(Control p) { parent = p; OnParentChanged(EventArgs.Empty); }
        public Control TopLevelControl { get { var c = this; while (c.parent != null) c = c.parent; return c; } }
        public Form FindForm() { var c = parent; while (c != null && !(c is Form)) c = c.parent; return c as Form; }
        public bool Contains(Control ctl) { while (ctl != null) { ctl = ctl.parent; if (ctl == this) return true; } return false; }
        public bool HasChildren { get { return controls.Count > 0; } }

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
            set { font = value; OnFontChanged(EventArgs.Empty); if (parent != null) parent.PerformLayout(); }
        }
        internal bool BenchFontSet { get { return font != null; } }
        public void ResetFont() { font = null; }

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
        public virtual Image BackgroundImage { get; set; }
        public virtual ImageLayout BackgroundImageLayout { get; set; }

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
                visible = value; OnVisibleChanged(EventArgs.Empty);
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
            set { if (enabled == value) return; enabled = value; OnEnabledChanged(EventArgs.Empty); }
        }
        public bool CanSelect { get { return Visible && Enabled; } }
        public bool CanFocus { get { return Visible && Enabled; } }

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
        public void SetBounds(int x, int y, int width, int height) { Bounds = new Rectangle(x, y, width, height); }

        protected virtual int BorderWidth { get { return 0; } }
        public virtual Size ClientSize
        {
            get { int b = BorderWidth * 2; return new Size(Math.Max(0, bounds.Width - b), Math.Max(0, bounds.Height - b)); }
            set { int b = BorderWidth * 2; Size = new Size(value.Width + b, value.Height + b); }
        }
        public Rectangle ClientRectangle { get { return new Rectangle(Point.Empty, ClientSize); } }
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
            if (old.Size != r.Size) { OnResize(EventArgs.Empty); PerformLayout(); }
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
        public Size PreferredSize { get { return GetPreferredSize(Size.Empty); } }

        // Layout.
        public void SuspendLayout() { layoutSuspend++; }
        public void ResumeLayout() { ResumeLayout(true); }
        public void ResumeLayout(bool performLayout) { if (layoutSuspend > 0) layoutSuspend--; if (performLayout) PerformLayout(); }
        public void PerformLayout()
        {
            if (layoutSuspend > 0 || inLayout) return;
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

        public void BringToFront() { if (parent != null) parent.Controls.SetChildIndex(this, 0); }
        public void SendToBack() { if (parent != null) parent.Controls.SetChildIndex(this, parent.Controls.Count); }
        public bool Focus() { Focused = CanFocus; return Focused; }
        public void Select() { Focus(); }
        public void Refresh() { }
        public void Invalidate() { }
        public void Invalidate(bool invalidateChildren) { }
        public void Update() { }
        public void CreateControl() { IsHandleCreated = true; }
        public IAsyncResult BeginInvoke(Delegate method, params object[] args) { method.DynamicInvoke(args); return null; }
        public object Invoke(Delegate method, params object[] args) { return method.DynamicInvoke(args); }
        public bool InvokeRequired { get { return false; } }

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
        public event EventHandler VisibleChanged;
        public event EventHandler EnabledChanged;
        public event EventHandler FontChanged;
        public event EventHandler Resize;
        public event EventHandler SizeChanged;
        public event EventHandler Move;
        public event EventHandler ParentChanged;
        public event EventHandler Layout;
        public event EventHandler GotFocus;
        public event EventHandler LostFocus;
        public event EventHandler MouseEnter;
        public event EventHandler MouseLeave;
        public event EventHandler DoubleClick;

        protected virtual void OnClick(EventArgs e) { var h = Click; if (h != null) h(this, e); }
        protected virtual void OnTextChanged(EventArgs e) { var h = TextChanged; if (h != null) h(this, e); }
        protected virtual void OnVisibleChanged(EventArgs e) { var h = VisibleChanged; if (h != null) h(this, e); }
        protected virtual void OnEnabledChanged(EventArgs e) { var h = EnabledChanged; if (h != null) h(this, e); }
        protected virtual void OnFontChanged(EventArgs e) { var h = FontChanged; if (h != null) h(this, e); }
        protected virtual void OnResize(EventArgs e) { var h = Resize; if (h != null) h(this, e); var s = SizeChanged; if (s != null) s(this, e); }
        protected virtual void OnMove(EventArgs e) { var h = Move; if (h != null) h(this, e); }
        protected virtual void OnParentChanged(EventArgs e) { var h = ParentChanged; if (h != null) h(this, e); }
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
        public Size AutoScrollMargin { get; set; }
        public Point AutoScrollPosition { get; set; }
        public HScrollProperties HorizontalScroll { get; private set; }
        public VScrollProperties VerticalScroll { get; private set; }
        public void ScrollControlIntoView(Control c) { }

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
        public SizeF AutoScaleDimensions { get; set; }
        public AutoScaleMode AutoScaleMode { get; set; }
        public Control ActiveControl { get; set; }
    }

    public class Panel : ScrollableControl
    {
        public BorderStyle BorderStyle { get; set; }
        protected override Size DefaultSize { get { return new Size(200, 100); } }
        protected override Padding DefaultMargin { get { return new Padding(3); } }
        protected override int BorderWidth { get { return BorderStyle == BorderStyle.FixedSingle ? 1 : BorderStyle == BorderStyle.Fixed3D ? 2 : 0; } }
        public override bool AutoSize { get { return base.AutoSize; } set { base.AutoSize = value; } }
        public AutoSizeMode AutoSizeMode { get; set; } = AutoSizeMode.GrowOnly;
    }

    public class FlowLayoutPanel : Panel
    {
        public FlowDirection FlowDirection { get; set; } = FlowDirection.LeftToRight;
        public bool WrapContents { get; set; } = true;
        public void SetFlowBreak(Control c, bool value) { }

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
        public TableLayoutPanelCellBorderStyle CellBorderStyle { get; set; }
        public TableLayoutPanelGrowStyle GrowStyle { get; set; } = TableLayoutPanelGrowStyle.AddRows;

        internal void SetCellPositionCore(Control c, int column, int row) { cells[c] = new Point(column, row); }
        public void SetColumn(Control c, int column) { var p = GetCell(c); cells[c] = new Point(column, p.Y); PerformLayout(); }
        public void SetRow(Control c, int row) { var p = GetCell(c); cells[c] = new Point(p.X, row); PerformLayout(); }
        public int GetColumn(Control c) { return GetCell(c).X; }
        public int GetRow(Control c) { return GetCell(c).Y; }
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

    public class Label : Control
    {
        public Label() { TabStop = false; }
        protected override Size DefaultSize { get { return new Size(100, 23); } }
        protected override Padding DefaultMargin { get { return new Padding(3, 0, 3, 0); } }
        public virtual ContentAlignment TextAlign { get; set; } = ContentAlignment.TopLeft;
        public BorderStyle BorderStyle { get; set; }
        public FlatStyle FlatStyle { get; set; } = FlatStyle.Standard;
        public Image Image { get; set; }
        public ContentAlignment ImageAlign { get; set; } = ContentAlignment.MiddleCenter;
        public bool UseMnemonic { get; set; } = true;
        public bool UseCompatibleTextRendering { get; set; }
        protected override int BorderWidth { get { return BorderStyle == BorderStyle.None ? 0 : 1; } }
    }

    public class LinkLabelLinkClickedEventArgs : EventArgs
    {
        public LinkLabelLinkClickedEventArgs(LinkLabel.Link link) { Link = link; }
        public LinkLabel.Link Link { get; private set; }
    }
    public delegate void LinkLabelLinkClickedEventHandler(object sender, LinkLabelLinkClickedEventArgs e);

    public class LinkLabel : Label
    {
        public class Link
        {
            public Link() { }
            public Link(int start, int length) { Start = start; Length = length; }
            public Link(int start, int length, object linkData) : this(start, length) { LinkData = linkData; }
            public int Start { get; set; }
            public int Length { get; set; }
            public object LinkData { get; set; }
            public bool Visited { get; set; }
            public bool Enabled { get; set; } = true;
            public string Name { get; set; } = "";
        }
        private readonly Link whole = new Link(0, -1);
        public Color LinkColor { get; set; } = Color.FromArgb(0, 0, 255);
        public Color ActiveLinkColor { get; set; } = Color.Red;
        public Color VisitedLinkColor { get; set; } = Color.FromArgb(128, 0, 128);
        public Color DisabledLinkColor { get; set; } = Color.FromArgb(133, 133, 133);
        public LinkBehavior LinkBehavior { get; set; }
        public bool LinkVisited { get; set; }
        public LinkArea LinkArea { get; set; } = new LinkArea(0, -1);
        public event LinkLabelLinkClickedEventHandler LinkClicked;
        protected virtual void OnLinkClicked(LinkLabelLinkClickedEventArgs e) { var h = LinkClicked; if (h != null) h(this, e); }
        internal void BenchFollow() { OnLinkClicked(new LinkLabelLinkClickedEventArgs(whole)); }
    }

    public struct LinkArea
    {
        public LinkArea(int start, int length) { Start = start; Length = length; }
        public int Start { get; set; }
        public int Length { get; set; }
    }

    public class FlatButtonAppearance
    {
        public int BorderSize { get; set; } = 1;
        public Color BorderColor { get; set; } = Color.Empty;
        public Color MouseOverBackColor { get; set; } = Color.Empty;
        public Color MouseDownBackColor { get; set; } = Color.Empty;
        public Color CheckedBackColor { get; set; } = Color.Empty;
    }

    public abstract class ButtonBase : Control
    {
        protected ButtonBase() { FlatAppearance = new FlatButtonAppearance(); }
        public FlatStyle FlatStyle { get; set; } = FlatStyle.Standard;
        public FlatButtonAppearance FlatAppearance { get; private set; }
        public virtual ContentAlignment TextAlign { get; set; } = ContentAlignment.MiddleCenter;
        public Image Image { get; set; }
        public ContentAlignment ImageAlign { get; set; } = ContentAlignment.MiddleCenter;
        public bool UseVisualStyleBackColor { get; set; } = true;
        public bool UseMnemonic { get; set; } = true;
        public bool UseCompatibleTextRendering { get; set; }
        public override Color BackColor
        {
            get { return base.BackColor; }
            set { base.BackColor = value; UseVisualStyleBackColor = false; }
        }
    }

    public class Button : ButtonBase, IButtonControl
    {
        protected override Size DefaultSize { get { return new Size(75, 23); } }
        public DialogResult DialogResult { get; set; }
        public void NotifyDefault(bool value) { }
        /// <summary>As the real one: does nothing unless the button can be selected (visible and enabled).</summary>
        public void PerformClick()
        {
            if (!CanSelect) return;
            OnClick(EventArgs.Empty);
        }
        protected override void OnClick(EventArgs e)
        {
            var f = FindForm();
            if (f != null && DialogResult != DialogResult.None) f.DialogResult = DialogResult;
            base.OnClick(e);
        }
    }

    public class CheckBox : ButtonBase
    {
        private CheckState state;
        protected override Size DefaultSize { get { return new Size(104, 24); } }
        public CheckBox() { TextAlign = ContentAlignment.MiddleLeft; }
        public ContentAlignment CheckAlign { get; set; } = ContentAlignment.MiddleLeft;
        public Appearance Appearance { get; set; }
        public bool AutoCheck { get; set; } = true;
        public bool ThreeState { get; set; }
        public bool Checked
        {
            get { return state != CheckState.Unchecked; }
            set { CheckState = value ? CheckState.Checked : CheckState.Unchecked; }
        }
        public CheckState CheckState
        {
            get { return state; }
            set
            {
                if (state == value) return;
                bool was = Checked;
                state = value;
                if (was != Checked) OnCheckedChanged(EventArgs.Empty);
                var h = CheckStateChanged; if (h != null) h(this, EventArgs.Empty);
            }
        }
        public event EventHandler CheckedChanged;
        public event EventHandler CheckStateChanged;
        protected virtual void OnCheckedChanged(EventArgs e) { var h = CheckedChanged; if (h != null) h(this, e); }
        internal void BenchToggle()
        {
            if (AutoCheck) Checked = !Checked;
            OnClick(EventArgs.Empty);
        }
    }

    public abstract class TextBoxBase : Control
    {
        private BorderStyle borderStyle = BorderStyle.Fixed3D;
        protected override Size DefaultSize { get { return new Size(100, 23); } }
        public bool Multiline { get; set; }
        public bool ReadOnly { get; set; }
        public bool WordWrap { get; set; } = true;
        public int MaxLength { get; set; } = 32767;
        public bool HideSelection { get; set; } = true;
        public BorderStyle BorderStyle { get { return borderStyle; } set { borderStyle = value; } }
        protected override int BorderWidth { get { return borderStyle == BorderStyle.None ? 0 : borderStyle == BorderStyle.FixedSingle ? 1 : 2; } }
        public int SelectionStart { get; set; }
        public int SelectionLength { get; set; }
        public string SelectedText { get { return Text.Substring(Math.Min(SelectionStart, Text.Length), Math.Min(SelectionLength, Math.Max(0, Text.Length - SelectionStart))); } }
        public int TextLength { get { return Text.Length; } }
        /// <summary>Stand-in only: how often ScrollToCaret was called, and the caret position then.</summary>
        public int ScrolledToCaret { get; private set; }
        public int LastScrollCaret { get; private set; } = -1;
        public string[] Lines
        {
            get { return Text.Split(new[] { "\r\n", "\n" }, StringSplitOptions.None); }
            set { Text = string.Join(Environment.NewLine, value ?? new string[0]); }
        }
        public void AppendText(string text)
        {
            Text = Text + (text ?? "");
            SelectionStart = Text.Length; SelectionLength = 0;
        }
        public void Clear() { Text = ""; }
        public void ScrollToCaret() { ScrolledToCaret++; LastScrollCaret = SelectionStart; }
        public void Select(int start, int length) { SelectionStart = start; SelectionLength = length; }
        public void SelectAll() { SelectionStart = 0; SelectionLength = Text.Length; }
        public void DeselectAll() { SelectionLength = 0; }
    }

    public class TextBox : TextBoxBase
    {
        public TextBox() { }
        public ScrollBars ScrollBars { get; set; }
        public HorizontalAlignment TextAlign { get; set; }
        public bool AcceptsReturn { get; set; }
        public char PasswordChar { get; set; }
        public bool UseSystemPasswordChar { get; set; }
        public override Color BackColor
        {
            get { return base.BackColor; }
            set { base.BackColor = value; }
        }
    }

    public class PictureBox : Control
    {
        protected override Size DefaultSize { get { return new Size(100, 50); } }
        public Image Image { get; set; }
        public PictureBoxSizeMode SizeMode { get; set; }
        public BorderStyle BorderStyle { get; set; }
        public string ImageLocation { get; set; }
    }

    public class ProgressBar : Control
    {
        protected override Size DefaultSize { get { return new Size(100, 23); } }
        public ProgressBarStyle Style { get; set; } = ProgressBarStyle.Blocks;
        public int MarqueeAnimationSpeed { get; set; } = 100;
        public int Minimum { get; set; }
        public int Maximum { get; set; } = 100;
        public int Value { get; set; }
        public int Step { get; set; } = 10;
        public void PerformStep() { Value = Math.Min(Maximum, Value + Step); }
    }

    public class FormClosingEventArgs : CancelEventArgs
    {
        public FormClosingEventArgs(CloseReason closeReason, bool cancel) : base(cancel) { CloseReason = closeReason; }
        public CloseReason CloseReason { get; private set; }
    }
    public class FormClosedEventArgs : EventArgs
    {
        public FormClosedEventArgs(CloseReason closeReason) { CloseReason = closeReason; }
        public CloseReason CloseReason { get; private set; }
    }
    public delegate void FormClosingEventHandler(object sender, FormClosingEventArgs e);
    public delegate void FormClosedEventHandler(object sender, FormClosedEventArgs e);

    public class Form : ContainerControl
    {
        private bool shownVisible, modal, closeRequested, closed;
        private Size clientSize = new Size(284, 261);
        private static readonly Size Frame = new Size(16, 39);

        public Form() { BenchVisibleFlag = false; }
        protected override Size DefaultSize { get { return new Size(300, 300); } }

        public bool TopLevel { get; set; } = true;
        public FormStartPosition StartPosition { get; set; } = FormStartPosition.WindowsDefaultLocation;
        public FormBorderStyle FormBorderStyle { get; set; } = FormBorderStyle.Sizable;
        public FormWindowState WindowState { get; set; }
        public bool MaximizeBox { get; set; } = true;
        public bool MinimizeBox { get; set; } = true;
        public bool ControlBox { get; set; } = true;
        public bool ShowIcon { get; set; } = true;
        public bool ShowInTaskbar { get; set; } = true;
        public bool TopMost { get; set; }
        public bool KeyPreview { get; set; }
        public bool RightToLeftLayout { get; set; }
        public Icon Icon { get; set; }
        public IButtonControl AcceptButton { get; set; }
        public IButtonControl CancelButton { get; set; }
        public DialogResult DialogResult
        {
            get { return dialogResult; }
            set { dialogResult = value; if (modal && value != DialogResult.None) BenchClose(CloseReason.None); }
        }
        private DialogResult dialogResult;
        public bool Modal { get { return modal; } }
        public double Opacity { get; set; } = 1.0;
        public Form Owner { get; set; }
        /// <summary>Stand-in only: Close was called or the window was closed.</summary>
        public bool IsClosed { get { return closed; } }

        public override Size ClientSize
        {
            get { return clientSize; }
            set { clientSize = value; SetBoundsCore(new Rectangle(Location, value + Frame), true); PerformLayout(); }
        }
        public override Size Size
        {
            get { return base.Size; }
            set { clientSize = new Size(Math.Max(0, value.Width - Frame.Width), Math.Max(0, value.Height - Frame.Height)); base.Size = value; }
        }

        protected override bool GetVisibleCore() { return shownVisible && BenchVisibleFlag; }

        public event EventHandler Load;
        public event EventHandler Shown;
        public event EventHandler Activated;
        public event EventHandler Deactivate;
        public event FormClosingEventHandler FormClosing;
        public event FormClosedEventHandler FormClosed;
        protected virtual void OnLoad(EventArgs e) { var h = Load; if (h != null) h(this, e); }
        protected virtual void OnShown(EventArgs e) { var h = Shown; if (h != null) h(this, e); }

        public DialogResult ShowDialog() { return ShowDialog(null); }
        public DialogResult ShowDialog(IWin32Window owner)
        {
            if (shownVisible) throw new InvalidOperationException("Form that is already visible cannot be displayed as a modal dialog box. Set the form's visible property to false before calling showDialog.");
            modal = true; closeRequested = false; closed = false; dialogResult = DialogResult.None;
            Open();
            try
            {
                if (!closeRequested) Nivra.Bench.Ui.RunDriver(this);
                // Headless: a window that nobody works with any more is closed by its close box.
                if (!closeRequested) BenchClose(CloseReason.UserClosing);
                if (!closeRequested) BenchClose(CloseReason.None); // a cancelled close cannot keep a headless window open
            }
            finally
            {
                shownVisible = false; modal = false; closed = true;
            }
            if (dialogResult == DialogResult.None) dialogResult = DialogResult.Cancel;
            return dialogResult;
        }

        public new void Show() { Open(); }
        public void Show(IWin32Window owner) { Open(); }
        private void Open()
        {
            BenchVisibleFlag = true; shownVisible = true;
            Nivra.Bench.Ui.ShownForms.Add(this);
            PerformLayout();
            OnLoad(EventArgs.Empty);
            var a = Activated; if (a != null) a(this, EventArgs.Empty);
            OnShown(EventArgs.Empty);
        }
        internal void BenchRaiseShown() { OnShown(EventArgs.Empty); }

        public void Close() { BenchClose(CloseReason.UserClosing); }
        internal bool BenchClose(CloseReason reason)
        {
            if (closed || closeRequested) return true;
            var e = new FormClosingEventArgs(reason, false);
            var h = FormClosing; if (h != null) h(this, e);
            if (e.Cancel) return false;
            closeRequested = true;
            if (modal && dialogResult == DialogResult.None) dialogResult = DialogResult.Cancel;
            var c = FormClosed; if (c != null) c(this, new FormClosedEventArgs(reason));
            if (!modal) { shownVisible = false; closed = true; }
            return true;
        }
        public void Activate() { }
    }

    public abstract class CommonDialog : Component
    {
        public object Tag { get; set; }
        public DialogResult ShowDialog() { return RunDialog(); }
        public DialogResult ShowDialog(IWin32Window owner) { return RunDialog(); }
        protected abstract DialogResult RunDialog();
        public virtual void Reset() { }
    }

    public sealed class FolderBrowserDialog : CommonDialog
    {
        public string Description { get; set; } = "";
        public string SelectedPath { get; set; } = "";
        public bool ShowNewFolderButton { get; set; } = true;
        public bool UseDescriptionForTitle { get; set; }
        public Environment.SpecialFolder RootFolder { get; set; } = Environment.SpecialFolder.Desktop;
        public string InitialDirectory { get; set; } = "";
        protected override DialogResult RunDialog()
        {
            var call = new Nivra.Bench.FolderBrowserCall { Description = Description, SelectedPath = SelectedPath, Result = Nivra.Bench.Ui.FolderBrowserResult };
            Nivra.Bench.Ui.FolderBrowsers.Add(call);
            if (call.Result == DialogResult.OK && Nivra.Bench.Ui.FolderBrowserSelection != null) SelectedPath = Nivra.Bench.Ui.FolderBrowserSelection;
            return call.Result;
        }
    }

    public static class MessageBox
    {
        public static DialogResult Show(string text) { return Show(null, text, "", MessageBoxButtons.OK, MessageBoxIcon.None, MessageBoxDefaultButton.Button1, 0); }
        public static DialogResult Show(string text, string caption) { return Show(null, text, caption, MessageBoxButtons.OK, MessageBoxIcon.None, MessageBoxDefaultButton.Button1, 0); }
        public static DialogResult Show(string text, string caption, MessageBoxButtons buttons) { return Show(null, text, caption, buttons, MessageBoxIcon.None, MessageBoxDefaultButton.Button1, 0); }
        public static DialogResult Show(string text, string caption, MessageBoxButtons buttons, MessageBoxIcon icon) { return Show(null, text, caption, buttons, icon, MessageBoxDefaultButton.Button1, 0); }
        public static DialogResult Show(string text, string caption, MessageBoxButtons buttons, MessageBoxIcon icon, MessageBoxDefaultButton defaultButton) { return Show(null, text, caption, buttons, icon, defaultButton, 0); }
        public static DialogResult Show(string text, string caption, MessageBoxButtons buttons, MessageBoxIcon icon, MessageBoxDefaultButton defaultButton, MessageBoxOptions options) { return Show(null, text, caption, buttons, icon, defaultButton, options); }
        public static DialogResult Show(IWin32Window owner, string text) { return Show(owner, text, "", MessageBoxButtons.OK, MessageBoxIcon.None, MessageBoxDefaultButton.Button1, 0); }
        public static DialogResult Show(IWin32Window owner, string text, string caption) { return Show(owner, text, caption, MessageBoxButtons.OK, MessageBoxIcon.None, MessageBoxDefaultButton.Button1, 0); }
        public static DialogResult Show(IWin32Window owner, string text, string caption, MessageBoxButtons buttons) { return Show(owner, text, caption, buttons, MessageBoxIcon.None, MessageBoxDefaultButton.Button1, 0); }
        public static DialogResult Show(IWin32Window owner, string text, string caption, MessageBoxButtons buttons, MessageBoxIcon icon) { return Show(owner, text, caption, buttons, icon, MessageBoxDefaultButton.Button1, 0); }
        public static DialogResult Show(IWin32Window owner, string text, string caption, MessageBoxButtons buttons, MessageBoxIcon icon, MessageBoxDefaultButton defaultButton) { return Show(owner, text, caption, buttons, icon, defaultButton, 0); }

        public static DialogResult Show(IWin32Window owner, string text, string caption, MessageBoxButtons buttons, MessageBoxIcon icon, MessageBoxDefaultButton defaultButton, MessageBoxOptions options)
        {
            var call = new Nivra.Bench.MessageBoxCall { Owner = owner, Text = text, Caption = caption, Buttons = buttons, Icon = icon, DefaultButton = defaultButton, Options = options };
            var allowed = Allowed(buttons);
            DialogResult r;
            if (Nivra.Bench.Ui.MessageBoxAnswers.Count > 0)
            {
                r = Nivra.Bench.Ui.MessageBoxAnswers.Dequeue();
                if (Array.IndexOf(allowed, r) < 0) throw new InvalidOperationException("the test answered " + r + " to a box with buttons " + buttons);
            }
            else
            {
                int i = (int)defaultButton / 256;
                r = allowed[Math.Min(i, allowed.Length - 1)];
            }
            call.Result = r;
            Nivra.Bench.Ui.MessageBoxes.Add(call);
            return r;
        }

        private static DialogResult[] Allowed(MessageBoxButtons b)
        {
            switch (b)
            {
                case MessageBoxButtons.OKCancel: return new[] { DialogResult.OK, DialogResult.Cancel };
                case MessageBoxButtons.AbortRetryIgnore: return new[] { DialogResult.Abort, DialogResult.Retry, DialogResult.Ignore };
                case MessageBoxButtons.YesNoCancel: return new[] { DialogResult.Yes, DialogResult.No, DialogResult.Cancel };
                case MessageBoxButtons.YesNo: return new[] { DialogResult.Yes, DialogResult.No };
                case MessageBoxButtons.RetryCancel: return new[] { DialogResult.Retry, DialogResult.Cancel };
                case MessageBoxButtons.CancelTryContinue: return new[] { DialogResult.Cancel, DialogResult.TryAgain, DialogResult.Continue };
                default: return new[] { DialogResult.OK };
            }
        }
    }

    public static class Application
    {
        public static void EnableVisualStyles() { Nivra.Bench.Ui.VisualStylesEnabled = true; }
        public static void SetCompatibleTextRenderingDefault(bool defaultValue) { Nivra.Bench.Ui.CompatibleTextRendering = defaultValue; }
        public static void DoEvents()
        {
            Nivra.Bench.Ui.DoEventsCount++;
            var h = Nivra.Bench.Ui.OnDoEvents; if (h != null) h();
        }
        public static void Run(Form mainForm) { mainForm.ShowDialog(); }
        public static void Exit() { foreach (var f in Nivra.Bench.Ui.ShownForms.ToArray()) f.Close(); }
        public static string StartupPath { get { return AppContext.BaseDirectory; } }
        public static bool RenderWithVisualStyles { get { return Nivra.Bench.Ui.VisualStylesEnabled; } }
    }
}
