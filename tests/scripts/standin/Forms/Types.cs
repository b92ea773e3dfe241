// Enums and small value types of the Windows Forms stand-in.
using System;
using System.Drawing;

namespace System.Windows.Forms
{
    public enum DockStyle { None = 0, Top = 1, Bottom = 2, Left = 3, Right = 4, Fill = 5 }
    [Flags] public enum AnchorStyles { None = 0, Top = 1, Bottom = 2, Left = 4, Right = 8 }
    public enum RightToLeft { No = 0, Yes = 1, Inherit = 2 }
    public enum FormStartPosition { Manual = 0, CenterScreen = 1, WindowsDefaultLocation = 2, WindowsDefaultBounds = 3, CenterParent = 4 }
    public enum FormBorderStyle { None = 0, FixedSingle = 1, Fixed3D = 2, FixedDialog = 3, Sizable = 4, FixedToolWindow = 5, SizableToolWindow = 6 }
    public enum FlatStyle { Flat = 0, Popup = 1, Standard = 2, System = 3 }
    public enum BorderStyle { None = 0, FixedSingle = 1, Fixed3D = 2 }
    public enum ScrollBars { None = 0, Horizontal = 1, Vertical = 2, Both = 3 }
    public enum PictureBoxSizeMode { Normal = 0, StretchImage = 1, AutoSize = 2, CenterImage = 3, Zoom = 4 }
    public enum ProgressBarStyle { Blocks = 0, Continuous = 1, Marquee = 2 }
    public enum FlowDirection { LeftToRight = 0, TopDown = 1, RightToLeft = 2, BottomUp = 3 }
    public enum SizeType { AutoSize = 0, Absolute = 1, Percent = 2 }
    public enum HorizontalAlignment { Left = 0, Right = 1, Center = 2 }
    public enum MessageBoxButtons { OK = 0, OKCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5, CancelTryContinue = 6 }
    public enum MessageBoxIcon { None = 0, Hand = 16, Stop = 16, Error = 16, Question = 32, Exclamation = 48, Warning = 48, Asterisk = 64, Information = 64 }
    public enum MessageBoxDefaultButton { Button1 = 0, Button2 = 256, Button3 = 512, Button4 = 768 }
    [Flags] public enum MessageBoxOptions { ServiceNotification = 0x200000, DefaultDesktopOnly = 0x20000, RightAlign = 0x80000, RtlReading = 0x100000 }
    public enum DialogResult { None = 0, OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7, TryAgain = 10, Continue = 11 }

    public interface IWin32Window { IntPtr Handle { get; } }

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
        public static readonly Cursor Hand = new Cursor("Hand");
    }
}
