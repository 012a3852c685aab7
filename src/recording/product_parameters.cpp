// The run's copies of the product parameters: values 1 to 5 from the product
// parameter panel, values 6 to 10 asked from the operator at every run start.
// No value may hold a character that file names forbid, since the values can
// become part of the output file names.
#include "config/config_panels.h"
#include "core/configuration/config_record.h"
#include "core/output/run_record.h"
#include "core/text/texts.h"
#include "recording/run_control.h"
#include "ui/panel_ids.h"
#include "ui/panel_registry.h"
#include "ui/platform/ui_platform.h"
#include "ui/window_session.h"

#include <string>

namespace {

constexpr int kPanelValueParameters = 5; // 1..5 from the panel, 6..10 asked

std::size_t Index(int n)
{
    return static_cast<std::size_t>(n);
}

// The answer to parameter N's prompt, asked again until it is clean.
std::string AskParameterValue(int n, const std::string& question)
{
    for (;;) {
        std::string answer;
        PromptPopup(kParameterPromptTitle, question, answer, kParameterAnswerCapacity);
        if (!HasForbiddenFileNameCharacter(answer))
            return answer;
        MessagePopup(kForbiddenCharacterTitle, ForbiddenParameterText(n));
    }
}

} // namespace

int TakeProductParameters()
{
    const int panel = Panels().productParameter;
    RunRecord& record = TheRunRecord();
    for (int n = 1; n <= kProductParameters; ++n) {
        int enable = 0;
        GetCtrlVal(panel, PRODPARAP_ENABLE(n), enable);
        record.parameterEnable[Index(n)] = enable;

        std::string text;
        GetCtrlVal(panel, PRODPARAP_TEXT(n), text);
        text = CutToCapacity(text, capacity::kParameterText);
        if (n <= kPanelValueParameters)
            record.parameterValue[Index(n)] = text;
        else
            record.parameterText[Index(n)] = text;
    }

    // Later parameters are neither checked nor asked once one is refused.
    for (int n = 1; n <= kPanelValueParameters; ++n) {
        std::string& value = record.parameterValue[Index(n)];
        if (record.parameterEnable[Index(n)] != 1) {
            value.clear();
        } else if (HasForbiddenFileNameCharacter(value)) {
            MessagePopup(kForbiddenCharacterTitle, ForbiddenParameterText(n));
            return 0;
        }
    }
    for (int n = kPanelValueParameters + 1; n <= kProductParameters; ++n) {
        std::string& value = record.parameterValue[Index(n)];
        if (record.parameterEnable[Index(n)] != 1)
            value.clear();
        else
            value = AskParameterValue(n, record.parameterText[Index(n)]);
    }
    return 1;
}
