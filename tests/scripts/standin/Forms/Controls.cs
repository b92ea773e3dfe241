// The leaf controls of the Windows Forms stand-in: labels and link labels,
// buttons and check boxes, text boxes, picture boxes and progress bars.
using System;
using System.Collections;
using System.Collections.Generic;
using System.ComponentModel;
using System.Drawing;
using System.Text;

namespace System.Windows.Forms
{
    public class Label : Control
    {
        protected override Size DefaultSize { get { return new Size(100, 23); } }
        protected override Padding DefaultMargin { get { return new Padding(3, 0, 3, 0); } }
        public virtual ContentAlignment TextAlign { get; set; } = ContentAlignment.TopLeft;
        public BorderStyle BorderStyle { get; set; }
        public FlatStyle FlatStyle { get; set; } = FlatStyle.Standard;
        public Image Image { get; set; }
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
            public int Start { get; set; }
            public int Length { get; set; }
            public bool Enabled { get; set; } = true;
            public string Name { get; set; } = "";
        }
        private readonly Link whole = new Link(0, -1);
        public Color LinkColor { get; set; } = Color.FromArgb(0, 0, 255);
        public event LinkLabelLinkClickedEventHandler LinkClicked;
        protected virtual void OnLinkClicked(LinkLabelLinkClickedEventArgs e) { var h = LinkClicked; if (h != null) h(this, e); }
        internal void BenchFollow() { OnLinkClicked(new LinkLabelLinkClickedEventArgs(whole)); }
    }

    public class FlatButtonAppearance
    {
        public int BorderSize { get; set; } = 1;
        public Color BorderColor { get; set; } = Color.Empty;
    }

    public abstract class ButtonBase : Control
    {
        protected ButtonBase() { FlatAppearance = new FlatButtonAppearance(); }
        public FlatStyle FlatStyle { get; set; } = FlatStyle.Standard;
        public FlatButtonAppearance FlatAppearance { get; private set; }
        public virtual ContentAlignment TextAlign { get; set; } = ContentAlignment.MiddleCenter;
        public Image Image { get; set; }
    }

    public class Button : ButtonBase
    {
        protected override Size DefaultSize { get { return new Size(75, 23); } }
        /// <summary>As the real one: does nothing unless the button can be selected (visible and enabled).</summary>
        public void PerformClick()
        {
            if (!CanSelect) return;
            OnClick(EventArgs.Empty);
        }
    }

    public class CheckBox : ButtonBase
    {
        protected override Size DefaultSize { get { return new Size(104, 24); } }
        public CheckBox() { TextAlign = ContentAlignment.MiddleLeft; }
        public ContentAlignment CheckAlign { get; set; } = ContentAlignment.MiddleLeft;
        public bool Checked { get; set; }
        internal void BenchToggle()
        {
            Checked = !Checked;
            OnClick(EventArgs.Empty);
        }
    }

    public abstract class TextBoxBase : Control
    {
        private BorderStyle borderStyle = BorderStyle.Fixed3D;
        protected override Size DefaultSize { get { return new Size(100, 23); } }
        public bool Multiline { get; set; }
        public bool ReadOnly { get; set; }
        public BorderStyle BorderStyle { get { return borderStyle; } set { borderStyle = value; } }
        protected override int BorderWidth { get { return borderStyle == BorderStyle.None ? 0 : borderStyle == BorderStyle.FixedSingle ? 1 : 2; } }
        public int SelectionStart { get; set; }
        public int TextLength { get { return Text.Length; } }
        /// <summary>Stand-in only: how often ScrollToCaret was called.</summary>
        public int ScrolledToCaret { get; private set; }
        public string[] Lines
        {
            get { return Text.Split(new[] { "\r\n", "\n" }, StringSplitOptions.None); }
            set { Text = string.Join(Environment.NewLine, value ?? new string[0]); }
        }
        public void AppendText(string text)
        {
            Text = Text + (text ?? "");
            SelectionStart = Text.Length;
        }
        public void Clear() { Text = ""; }
        public void ScrollToCaret() { ScrolledToCaret++; }
    }

    public class TextBox : TextBoxBase
    {
        public TextBox() { }
        public ScrollBars ScrollBars { get; set; }
        public HorizontalAlignment TextAlign { get; set; }
    }

    public class PictureBox : Control
    {
        protected override Size DefaultSize { get { return new Size(100, 50); } }
        public Image Image { get; set; }
        public PictureBoxSizeMode SizeMode { get; set; }
        public BorderStyle BorderStyle { get; set; }
    }

    public class ProgressBar : Control
    {
        protected override Size DefaultSize { get { return new Size(100, 23); } }
        public ProgressBarStyle Style { get; set; } = ProgressBarStyle.Blocks;
        public int MarqueeAnimationSpeed { get; set; } = 100;
        public int Maximum { get; set; } = 100;
        public int Value { get; set; }
        public int Step { get; set; } = 10;
    }
}
