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
// (Nivra.Bench.Ui.MessageBoxes), each answered with its default button.
// Application.DoEvents returns at once.
//
// The stand-in is split by concern: Bench.cs (this test-side control),
// Types.cs (enums and small value types), Control.cs (the control tree,
// docking and scrolling), Layout.cs (panels, flow and table layouts),
// Controls.cs (labels, buttons, check boxes, text, picture and progress) and
// Form.cs (the form, dialogs, message boxes and Application). It carries only
// what the scripts and their tests use.
using System;
using System.Collections.Generic;
using System.Text;

namespace Nivra.Bench
{
    public sealed class MessageBoxCall
    {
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
        public static readonly List<FolderBrowserCall> FolderBrowsers = new List<FolderBrowserCall>();
        public static System.Windows.Forms.DialogResult FolderBrowserResult = System.Windows.Forms.DialogResult.Cancel;
        public static string FolderBrowserSelection;
        public static readonly List<System.Windows.Forms.Form> ShownForms = new List<System.Windows.Forms.Form>();
        public static int DoEventsCount;
        public static bool VisualStylesEnabled;

        public static void Reset()
        {
            OnShowDialog = null; OnDoEvents = null;
            MessageBoxes.Clear(); FolderBrowsers.Clear();
            FolderBrowserResult = System.Windows.Forms.DialogResult.Cancel; FolderBrowserSelection = null;
            ShownForms.Clear(); DoEventsCount = 0; VisualStylesEnabled = false;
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
        public static bool CloseBox(System.Windows.Forms.Form f) { return f.BenchClose(); }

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
