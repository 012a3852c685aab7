// The program's state records, who owns each, and the one reset of them all.
//
//   record                      owner (folder)   what it holds
//   Links()                     link             per slot: link set, receive buffer, reply header,
//   flags TheExchangeState()          link             last exchange: port error status, waits,
//   check text TCP conversations, COM ports link/ports      open sockets and serial ports
//   TheRunState()               acquisition      run, pause and pacing flags, record mode, counters
//   TheRunRecord()              core/output      the run's copies: names, output paths, parameters
//   CurrentValues(), DecodedWords()  acquisition the last accepted reply
//   attached sinks              core/readings    who receives readings and link events
//   Panels()                    ui               handles of every loaded panel
//   remembered menu state       ui               menu dimming before a run or a lock
//   ConfigurationPath()         config           path of the configuration file in use
//   Protection()                access           password, protection state, password file
//   ProgramDirectory()          core/runtime     where the program's own files are
//
// Each record is a plain struct with one instance, reached through its
// accessor; nothing else keeps program state between callbacks.
#pragma once

// Every record above that a test changes, back to what a new program has:
// links closed, acquisition state, configuration path, remembered menu state,
// the run control's closing note. Panels, sinks and the program directory
// belong to the fixture that set them up and stay.
void ResetProgramState();
