// A notice to the operator that needs no answer: one line along the bottom
// edge of the main panel, shown until it is cleared. Nothing waits for it, so
// it may be shown from inside the acquisition cycle.
#pragma once

#include <string>

void ShowOperatorNotice(const std::string& text);
void ClearOperatorNotice();
// The notice shown now; empty when none is.
std::string OperatorNoticeText();
