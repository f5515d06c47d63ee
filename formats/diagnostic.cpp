#include "diagnostic.h"

namespace examora::formats {

std::string_view SeverityWord(Severity severity) {
    switch (severity) {
    case Severity::Error:
        return "ошибка";
    case Severity::Warning:
        return "предупреждение";
    case Severity::Note:
        return "замечание";
    }
    return "ошибка";
}

std::string FormatDiagnostic(std::string_view file, const Diagnostic& d) {
    std::string out(file);
    if (d.line > 0) {
        out += ':' + std::to_string(d.line);
        if (d.column > 0) {
            out += ':' + std::to_string(d.column);
        }
    }
    out += ": ";
    out += SeverityWord(d.severity);
    out += ": ";
    out += d.text;
    return out;
}

bool HasErrors(const Diagnostics& diagnostics) {
    for (const Diagnostic& d : diagnostics) {
        if (d.severity == Severity::Error) {
            return true;
        }
    }
    return false;
}

} // namespace examora::formats
