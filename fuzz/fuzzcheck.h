// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "diagnostic.h"
#include "exchange.h"
#include "testfile.h"

#include <cstdlib>
#include <string_view>

namespace examora::fuzz {

// A broken property is a crash, so that libFuzzer keeps the input.
inline void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// What any reader of another format carries over must be test text a test file can hold, with
// findings that point into the file. Aiken has no info line and exactly one right answer.
inline void CheckConversion(const formats::Conversion& c, bool aiken) {
    Check(c.written == static_cast<int>(c.questions.size()));
    Check(c.written <= c.found);
    for (const formats::ExchangeQuestion& q : c.questions) {
        Check(!FindUnsafeTestChar(q.info, false) && !FindUnsafeTestChar(q.question, false));
        for (const std::string& a : q.answers) {
            Check(!FindUnsafeTestChar(a, true));
        }
        Check(aiken ? q.info.empty() && q.RightCount() == 1 : q.RightCount() >= 1);
    }
    for (const formats::Diagnostic& d : c.diagnostics) {
        Check(d.line >= 0 && d.column >= 0 && !d.text.empty());
    }
}

// Bytes read, written back and, where the writer found no error, read again: the second reading
// must hold the same questions. Several right answers are still worth a warning on the way back
// from GIFT or XML; Aiken reads back with no finding at all.
template <typename Read, typename Write>
void CheckRoundTrip(std::string_view bytes, Read read, Write write, bool aiken) {
    const formats::Conversion first = read(bytes);
    CheckConversion(first, aiken);
    const formats::Conversion written = write(first.questions);
    if (!formats::HasErrors(written.diagnostics)) {
        const formats::Conversion again = read(written.text);
        CheckConversion(again, aiken);
        Check(aiken ? again.diagnostics.empty() : !formats::HasErrors(again.diagnostics));
        Check(formats::TestTextOf(again.questions) == formats::TestTextOf(first.questions));
    }
}

} // namespace examora::fuzz
