// SPDX-License-Identifier: GPL-3.0-or-later
// Apart from sampledata.cpp, which the start-up probe builds without the test framework.
#include "pagingcheck.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

namespace examora::test {

void ExpectListedInTheGivenOrder(JournalStore& store, const QStringList& names) {
    for (const JournalSortKey key :
         {JournalSortKey::Pupil, JournalSortKey::Computer, JournalSortKey::Test}) {
        for (const bool descending : {false, true}) {
            SCOPED_TRACE(::testing::Message()
                         << "key " << static_cast<int>(key) << " down " << descending);
            const JournalOrder order{key, descending};
            QStringList shown;
            std::optional<JournalPageKey> after;
            // The bound ends the loop should a key fail to move on. It also limits names to 30,
            // ten pages of three.
            for (int pages = 0; pages < 10; ++pages) {
                const auto page = store.page({}, after, 3, order);
                // ASSERT_TRUE leaves only this function; the calling test goes on.
                ASSERT_TRUE(page) << store.lastFailure().details.toStdString();
                for (const JournalRecord& r : *page)
                    shown << r.pupilName;
                // A short page is the last one. Six names give pages of 3, 3 and 0, so back() is
                // not reached on an empty page.
                if (page->size() < 3)
                    break;
                // The key must be made for the same sort key as the order it continues.
                after = PageKeyAfter(page->back(), key);
            }
            QStringList expected = names;
            if (descending)
                std::reverse(expected.begin(), expected.end());
            EXPECT_EQ(shown, expected);
        }
    }
}

} // namespace examora::test
