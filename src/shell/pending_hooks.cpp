// Stand-ins for operations and callbacks whose subsystems are not in the
// program yet. Each entry does nothing (or the least that keeps the program
// usable) and is deleted when its real implementation arrives. None is left.
