// The run's copies of the product parameters: values 1 to 5 from the product
// parameter panel, values 6 to 10 asked from the operator at every run start.
// No value may hold a character that file names forbid, since the values can
// become part of the output file names.
#include "config/config_access.h"
#include "config/config_panels.h"
#include "core/configuration/config_record.h"
#include "core/output/run_record.h"
#include "core/text/texts.h"
#include "recording/run_control.h"
#include "start/run_settings.h"
#include "ui/panel_ids.h"
#include "ui/panel_registry.h"
#include "ui/platform/ui_platform.h"
#include "ui/window_session.h"

#include <string>

namespace {

// The window's answers: values 6 to 10 asked in a prompt, asked again until
// clean; a forbidden character is told in a message.
class WindowParameterPrompts final : public ParameterPrompts {
public:
    bool askValue(int /*n*/, const std::string& question, std::string& value) override
    {
        value.clear();
        PromptPopup(kParameterPromptTitle, question, value, kParameterAnswerCapacity);
        return true;
    }
    bool forbidden(int n, bool asked) override
    {
        MessagePopup(kForbiddenCharacterTitle, ForbiddenParameterText(n));
        return asked;
    }
};

} // namespace

int TakeProductParameters()
{
    WindowParameterPrompts prompts;
    return TakeProductParametersFrom(WindowSession(), ReadConfigRecord(), prompts) ? 1 : 0;
}
