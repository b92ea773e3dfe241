' Starts the Nivra server hidden and opens its page; "app" opens it as an
' application window where the browser can.
Option Explicit
Dim shell, fso, here, url, mode
Set shell = CreateObject("WScript.Shell")
Set fso = CreateObject("Scripting.FileSystemObject")
here = fso.GetParentFolderName(WScript.ScriptFullName)
url = "http://localhost:8787/"
mode = ""
If WScript.Arguments.Count > 0 Then mode = WScript.Arguments(0)
shell.CurrentDirectory = here
shell.Run "node """ & here & "\bin\nivra.js""", 0, False
WScript.Sleep 1500
If mode = "app" Then
  shell.Run "msedge --app=" & url, 1, False
Else
  shell.Run url, 1, False
End If
