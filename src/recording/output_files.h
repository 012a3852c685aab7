// Naming and creating the output data files of a run.
#pragma once

// 1 = the run may go on; 0 = the operator cancelled the file dialog or refused
// to replace existing files.
int BuildOutputFilePaths();
// 1 = every needed file was created with its header (or saving is off);
// 0 = a file could not be created.
int CreateOutputFiles();
