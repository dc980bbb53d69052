// Running the script from the editor: Exec, breakpoints and Step, and the
// nested command loop that a breakpoint enters.
#pragma once

namespace kurvo {

// Exec (Ctrl+G).  True when the editor is the nested loop of a breakpoint
// and must return to the interpreter.
bool execScript();
// Alt+N: the breakpoint moves to the next line and the script continues;
// true as for execScript.
bool stepScript();
// Alt+H.
void toggleBreakpoint();

// Connects the runner's breakpoint entry and the variable report's display
// to this editor.
void installScriptHooks();

}  // namespace kurvo
