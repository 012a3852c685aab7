// Captions that belong to one control: a label in a panel resource with the
// dynamic property "captionFor" naming a control's objectName is shown and
// hidden together with that control, so hiding a control by a rule never
// leaves its caption behind.
#pragma once

// Binds every such caption of the panel to its control. Binding again (after
// a control was replaced, as the combo box conversion does) replaces the
// earlier binding.
void BindControlCaptions(int panel);
