// A second program on the same shell that shows the toolkit demo instead of
// the main screen, so the toolkit's controls can be driven in a real window.
#include "shell/AppRegistration.h"
#include "shell/TkApp.h"

class TkToolkitDemoApp : public TkApp {
public:
    bool OnInit() override {
        useToolkitDemoScreen();
        return TkApp::OnInit();
    }
};

wxIMPLEMENT_APP(TkToolkitDemoApp);
