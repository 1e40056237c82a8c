#include "outside/sevenzip/member_rules.h"

#include <string>

namespace outside::sevenzip {

namespace {

// Matches with backtracking to the last '*' only, so the cost stays linear in practice and never
// explodes on patterns like "*a*a*a*b".
bool matchFolded(const std::u32string &pattern, const std::u32string &name)
{
    size_t p = 0;
    size_t n = 0;
    size_t starAt = std::u32string::npos;
    size_t resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == U'*') {
            starAt = p++;
            resumeAt = n;
        } else if (starAt != std::u32string::npos) {
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == U'*')
        ++p;
    return p == pattern.size();
}

bool isSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

bool partsMatchAt(const QStringList &maskParts, const QStringList &memberParts, qsizetype start)
{
    for (qsizetype i = 0; i < maskParts.size(); ++i) {
        if (!WildcardMatches(maskParts[i], memberParts[start + i]))
            return false;
    }
    return true;
}

} // namespace

bool WildcardMatches(QStringView pattern, QStringView name)
{
    if (pattern == QLatin1String("*.*"))
        return true;
    const std::u32string p = pattern.toString().toCaseFolded().toStdU32String();
    const std::u32string n = name.toString().toCaseFolded().toStdU32String();
    return matchFolded(p, n);
}

QStringList SplitPath(QStringView path)
{
    QStringList parts;
    qsizetype begin = 0;
    for (qsizetype i = 0; i <= path.size(); ++i) {
        if (i < path.size() && !isSeparator(path[i]))
            continue;
        const QStringView part = path.mid(begin, i - begin);
        if (!part.isEmpty() && part != QLatin1String("."))
            parts << part.toString();
        begin = i + 1;
    }
    return parts;
}

bool MaskSelects(const Mask &mask, const QStringList &memberParts)
{
    const QStringList maskParts = SplitPath(mask.pattern);
    if (maskParts.isEmpty() || maskParts.size() > memberParts.size())
        return false;
    const qsizetype lastStart = mask.recursive ? memberParts.size() - maskParts.size() : 0;
    for (qsizetype start = 0; start <= lastStart; ++start) {
        if (partsMatchAt(maskParts, memberParts, start))
            return true;
    }
    return false;
}

bool AnyMaskSelects(const std::vector<Mask> &masks, const QStringList &memberParts)
{
    for (const Mask &mask : masks) {
        if (MaskSelects(mask, memberParts))
            return true;
    }
    return false;
}

Refusal CheckMember(QStringView rawPath, MemberKind kind)
{
    if (!rawPath.isEmpty() && isSeparator(rawPath.front()))
        return Refusal::AbsolutePath;
    // A drive letter makes even "C:name" leave the folder on the system the archive came from.
    if (rawPath.size() >= 2 && rawPath[1] == QLatin1Char(':') && rawPath[0].isLetter())
        return Refusal::AbsolutePath;
    for (const QString &part : SplitPath(rawPath)) {
        if (part == QLatin1String(".."))
            return Refusal::ParentStep;
    }
    if (kind != MemberKind::File && kind != MemberKind::Folder)
        return Refusal::LinkOrDevice;
    return Refusal::None;
}

} // namespace outside::sevenzip
