// A shared library that is not the solver library: it has neither entry.
extern "C" int NotASolverLibrary() { return 0; }
