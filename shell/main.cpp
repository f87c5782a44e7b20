// The GUI library's entry point creates the application object; command
// line arguments are accepted and ignored.
#include "shell/TkApp.h"

wxIMPLEMENT_APP(TkApp);
