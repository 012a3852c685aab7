// The connection set-up panel (the connection under test, slot 0) and the
// connection step of a run.
#pragma once

void TryConnection();
void AssignConnectionSet();
void ShowLinkError();
// 1 = every active sensor answered or the operator chose to go on without it;
// 0 = the operator refused to go on.
int ConnectEnabledSensors();
