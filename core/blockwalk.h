// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "testfile.h"

namespace examora {

// Where a walk through a test file block by block stands, as the run and the editor make it:
// the lines before the EndLine and the read position, the question line (from 0) of the next
// block to read. The block shown is the one before that position.
struct BlockWalk {
    int lineCount = 0;
    int readPos = 0;

    // The first block has been read: the next one's question line is 7.
    void Start(int lines) {
        lineCount = lines;
        readPos = 1 + BlockLines;
    }
    // A partial block after the last full one does not count.
    int QuestionCount() const { return lineCount / BlockLines; }
    // Blocks shown before the walk is past the end: those whose question line comes before the
    // EndLine, the partial one included.
    int ShownBlockCount() const { return (lineCount + BlockLines - 2) / BlockLines; }
    // The block shown has its question line on the EndLine or later: nothing to answer or keep.
    bool PastTheEnd() const { return readPos >= lineCount + BlockLines; }
    // The block just read begins on the EndLine or later: none of it is a question.
    bool ShownBlockPastTheEnd() const { return readPos > lineCount + BlockLines; }
    // The block at readPos has been read.
    void NextBlock() { readPos += BlockLines; }
};

} // namespace examora
