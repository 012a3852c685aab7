// The program's state records, who owns each, and the one reset of them all.
//
//   record                      owner (folder)   what it holds
//   WindowSession()             ui               the window's acquisition session
//                                                (acquisition/session.h): links with their
//                                                TCP conversations, COM ports and last
//                                                exchange (Links()), run state
//                                                (TheRunState()), run record
//                                                (TheRunRecord()), last values, sinks,
//                                                output file writer, pacing clock
//   WindowEventLog()            ui               the window's event log
//   Panels()                    ui               handles of every loaded panel
//   remembered menu state       ui               menu dimming before a run or a lock
//   ConfigurationPath()         config           path of the configuration file in use
//   Protection()                access           password, protection state, password file
//   ProgramDirectory()          core/runtime     where the program's own files are
//
// Below the user interface nothing keeps state of a run outside a session
// (scripts/check-state.sh); the recorder makes a session of its own.
#pragma once

// Every record above that a test changes, back to what a new program has:
// the window session's links closed and records cleared, the event log,
// configuration path, remembered menu state, the run control's closing note.
// Panels, sinks and the program directory belong to the fixture that set
// them up and stay.
void ResetProgramState();
