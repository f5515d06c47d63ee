// SPDX-License-Identifier: GPL-3.0-or-later
#include "versionquestions.h"

#include "blockwalk.h"
#include "services.h"
#include "testfile.h"
#include "textcodec.h"

#include <QCryptographicHash>
#include <QFile>

namespace examora {

std::vector<ItemQuestion> QuestionsOfVersion(const QString& path, const QString& sha256) {
    if (path.isEmpty() || sha256.isEmpty())
        return {};
    {
        QFile file(path);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file) ||
            QString::fromLatin1(hash.result().toHex()) != sha256)
            return {};
    }
    const std::string native = NativePath(path);
    BlockWalk walk;
    QuestionBlockLines block;
    if (CountTestLinesAndReadFirstBlock(native, walk.lineCount, block))
        return {};
    std::vector<ItemQuestion> questions;
    const int count = walk.QuestionCount();
    for (int number = 1; number <= count; ++number) {
        if (number > 1 && ReadQuestionBlock(native, 1 + (number - 1) * BlockLines, block))
            return {};
        ItemQuestion& q = questions.emplace_back();
        q.number = number;
        q.text = FromCp1251(StripQuestionNumber(block.question));
        for (std::size_t k = 0; k < q.answers.size(); ++k) {
            const SplitAnswer split = SplitAnswerLine(block.answers[k]);
            q.answers[k] = FromCp1251(split.text);
            q.right[k] = split.right;
        }
        q.known = true;
    }
    return questions;
}

} // namespace examora
