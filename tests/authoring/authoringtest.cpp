// SPDX-License-Identifier: GPL-3.0-or-later
#include "authoringtest.h"

#include "dataexchange.h"
#include "services.h"
#include "textcodec.h"

#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace examora::test {

std::string TestFileBytes(const std::vector<Question>& questions) {
    std::string bytes;
    int number = 0;
    for (const Question& q : questions) {
        bytes += q.info + "\r\n";
        bytes += std::to_string(++number) + ". " + q.question + "\r\n";
        for (int k = 0; k < 4; ++k) {
            if (k == q.right)
                bytes += '`';
            bytes += std::to_string(k + 1) + ". " + q.answers[k] + "\r\n";
        }
    }
    return bytes + "~\xCE\xEA"
                   "ay!";
}

void PrintTo(const Question& q, std::ostream* os) {
    *os << "{" << FromCp1251(q.info).toStdString() << " | " << FromCp1251(q.question).toStdString();
    for (const auto& a : q.answers)
        *os << " | " << FromCp1251(a).toStdString();
    *os << " | right " << q.right << "}";
}

std::vector<Question> NumberedQuestions(int n) {
    std::vector<Question> questions;
    for (int k = 1; k <= n; ++k) {
        const std::string s = std::to_string(k);
        Question q;
        q.info = Cp("Пояснение ") + s;
        q.question = Cp("Вопрос ") + s;
        for (int a = 0; a < 4; ++a)
            q.answers[a] = Cp("Ответ ") + s + "." + std::to_string(a + 1);
        q.right = k % 4;
        questions.push_back(q);
    }
    return questions;
}

std::string TestFolder::nativePath(const QString& name) const {
    return NativePath(path(name));
}

void TestFolder::write(const QString& name, const std::string& bytes) const {
    QFile f(path(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
}

std::string TestFolder::read(const QString& name) const {
    QFile f(path(name));
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll().toStdString();
}

bool TestFolder::exists(const QString& name) const {
    return QFile::exists(path(name));
}

void Click(const Dialog& dlg, int id) {
    QWidget* w = dlg.control(id);
    ASSERT_NE(w, nullptr) << "no control " << id;
    QTest::mouseClick(w, Qt::LeftButton);
}

void SetText(const Dialog& dlg, int id, const QString& text) {
    auto* e = dlg.control<QLineEdit>(id);
    ASSERT_NE(e, nullptr) << "no line edit " << id;
    e->setText(text);
}

QString Text(const Dialog& dlg, int id) {
    return ControlText(dlg.control(id));
}

int Number(const Dialog& dlg, int id) {
    bool ok = false;
    const int n = Text(dlg, id).trimmed().toInt(&ok);
    EXPECT_TRUE(ok) << "field " << id << " holds \"" << Text(dlg, id).toStdString() << "\"";
    return n;
}

void CheckRadio(const Dialog& dlg, int firstId, int index) {
    const auto group = dlg.radioGroup(firstId);
    ASSERT_LT(size_t(index), group.size());
    QTest::mouseClick(group[size_t(index)], Qt::LeftButton);
}

int CheckedRadio(const Dialog& dlg, int firstId) {
    const auto group = dlg.radioGroup(firstId);
    int checked = -1;
    for (size_t i = 0; i < group.size(); ++i)
        if (group[i]->isChecked()) {
            EXPECT_EQ(checked, -1) << "two radio buttons checked";
            checked = int(i);
        }
    return checked;
}

} // namespace examora::test
