// lpda-model: the array the dialog designs, as the builder's cut list, as a
// NEC-2 model, and as the engine's analysis of it, from the dialog's own
// calculations (design/calculations). This header is the map; each folder is
// a library of its own that links and sees only the folders below it
// (src/model/CMakeLists.txt). From the top:
//
//   cli/       the command line (CLI11): the subcommands, their options and
//              what each runs.
//   search/    the design search: candidates rounded to what a builder can
//              cut, each one deck run through the engine runner and judged
//              by the analysis's checks, the state folder that caches and
//              resumes, pagmo2's population methods and NLopt's polish, the
//              search's report, CSV and page.
//   tolerance/ the tolerance run: the builder's cutting and drilling errors
//              drawn up front from a seed, every trial the array as built
//              analysed in full through the runner and kept in the state
//              folder, the spread of its figures, its report, CSV and page.
//   state/     the state folder a long run keeps its work in, by hash, so
//              that it resumes where it was stopped.
//   report/    what the user gets to read or keep: the SVG page and its
//              panels, output files written whole or in place.
//   analysis/  the analysis of a model: the sweep's plan, its results put
//              together, the checks as data, the refinement where the
//              curves turn, the convergence and pattern runs, the text
//              report and CSV.
//   engine/    running the NEC-2 engine (nec2c): processes, their limits,
//              signals and progress. Leans on nothing else of lpda-model.
//   nec/       the NEC-2 model and deck of the array, and the engine's
//              output read back and checked.
//   array/     the array as built: the dialog's calculations run on the
//              command line's values (model_design), lengths and units, the
//              feeder line as spaced, the cut list's rows and boom figures.
#pragma once
