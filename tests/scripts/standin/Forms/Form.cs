// The form of the Windows Forms stand-in, its modal run handed to the test,
// the folder dialog, message boxes and Application.
using System;
using System.Collections;
using System.Collections.Generic;
using System.ComponentModel;
using System.Drawing;
using System.Text;

namespace System.Windows.Forms
{
    public class Form : ContainerControl
    {
        private bool shownVisible, modal, closeRequested, closed;
        private Size clientSize = new Size(284, 261);
        private static readonly Size Frame = new Size(16, 39);

        public Form() { BenchVisibleFlag = false; }
        protected override Size DefaultSize { get { return new Size(300, 300); } }

        public FormStartPosition StartPosition { get; set; } = FormStartPosition.WindowsDefaultLocation;
        public FormBorderStyle FormBorderStyle { get; set; } = FormBorderStyle.Sizable;
        public bool MaximizeBox { get; set; } = true;
        public bool MinimizeBox { get; set; } = true;
        public bool RightToLeftLayout { get; set; }
        public Icon Icon { get; set; }
        public DialogResult DialogResult
        {
            get { return dialogResult; }
            set { dialogResult = value; if (modal && value != DialogResult.None) BenchClose(); }
        }
        private DialogResult dialogResult;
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
                if (!closeRequested) BenchClose();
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
            OnShown(EventArgs.Empty);
        }
        internal void BenchRaiseShown() { OnShown(EventArgs.Empty); }

        public void Close() { BenchClose(); }
        internal bool BenchClose()
        {
            if (closed || closeRequested) return true;
            closeRequested = true;
            if (modal && dialogResult == DialogResult.None) dialogResult = DialogResult.Cancel;
            if (!modal) { shownVisible = false; closed = true; }
            return true;
        }
    }

    public abstract class CommonDialog : Component
    {
        public DialogResult ShowDialog() { return RunDialog(); }
        public DialogResult ShowDialog(IWin32Window owner) { return RunDialog(); }
        protected abstract DialogResult RunDialog();
    }

    public sealed class FolderBrowserDialog : CommonDialog
    {
        public string Description { get; set; } = "";
        public string SelectedPath { get; set; } = "";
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
        /// <summary>Answered with the default button.</summary>
        public static DialogResult Show(string text, string caption, MessageBoxButtons buttons, MessageBoxIcon icon, MessageBoxDefaultButton defaultButton, MessageBoxOptions options)
        {
            var call = new Nivra.Bench.MessageBoxCall { Text = text, Caption = caption, Buttons = buttons, Icon = icon, DefaultButton = defaultButton, Options = options };
            var allowed = Allowed(buttons);
            var r = allowed[Math.Min((int)defaultButton / 256, allowed.Length - 1)];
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
        public static void DoEvents()
        {
            Nivra.Bench.Ui.DoEventsCount++;
            var h = Nivra.Bench.Ui.OnDoEvents; if (h != null) h();
        }
        public static void Run(Form mainForm) { mainForm.ShowDialog(); }
        public static void Exit() { foreach (var f in Nivra.Bench.Ui.ShownForms.ToArray()) f.Close(); }
    }
}
