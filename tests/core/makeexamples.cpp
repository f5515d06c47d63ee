// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the sample tests into the folder given: makeexamples <folder>.
#include "exampletests.h"
#include "testfile.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    int status = 0;
    for (const auto& test : examora::test::ExampleTests()) {
        const std::string path = std::string(argv[1]) + "/" + test.fileName;
        if (auto error = examora::WriteTestFile(path, examora::test::ExampleTestText(test))) {
            std::fprintf(stderr, "%s: %s\n", error->path.c_str(), std::strerror(error->code));
            status = 1;
        }
    }
    return status;
}
