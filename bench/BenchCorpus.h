// Where the benchmarks find the read-rate corpus: $VEXILON_CORPUS, else the shared
// corpus beside the project (the main checkout or a worktree one level further down).
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

inline std::string CorpusFolder() {
    if (const char* env = std::getenv("VEXILON_CORPUS")) return env;
    const std::string here = __FILE__;
    const std::string project = here.substr(0, here.rfind("/bench/"));
    for (const std::string& candidate : {project + "/../shared/corpus", project + "/../../shared/corpus"})
        if (std::ifstream(candidate + "/gen/manifest.tsv")) return candidate;
    return "";
}
