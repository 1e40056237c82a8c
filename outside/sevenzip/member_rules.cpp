/*
 * Decides from a member's name and kind whether a mask selects it and whether it may be written.
 * Paths and masks go through the same splitting into steps, so both kinds of slash compare alike,
 * and masks are then matched step by step with a case-folded wildcard. The refusal check also
 * looks at the raw path, because splitting drops a leading separator. The functions keep no state
 * between calls.
 */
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
            // The star first stands for nothing; resumeAt remembers where in the name its run
            // would begin to grow.
            starAt = p++;
            resumeAt = n;
        } else if (starAt != std::u32string::npos) {
            // On a mismatch the last star takes one more character and matching resumes behind it.
            // For "a*bc" and "abbc", c fails against the second b, so the star takes the first b
            // and "bc" then fits.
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

// The caller must ensure that start plus the mask's length stays within the member's steps. Steps
// beyond the mask are not compared, which is how a folder's mask takes its contents.
bool stepsMatchAt(const QStringList &maskSteps, const QStringList &memberSteps, qsizetype start)
{
    for (qsizetype i = 0; i < maskSteps.size(); ++i) {
        if (!WildcardMatches(maskSteps[i], memberSteps[start + i]))
            return false;
    }
    return true;
}

} // namespace

bool WildcardMatches(QStringView pattern, QStringView name)
{
    if (pattern == QLatin1String("*.*"))
        return true;
    // In UTF-32 a '?' consumes a whole code point, not half of a surrogate pair.
    const std::u32string p = pattern.toString().toCaseFolded().toStdU32String();
    const std::u32string n = name.toString().toCaseFolded().toStdU32String();
    return matchFolded(p, n);
}

QStringList SplitPath(QStringView path)
{
    QStringList steps;
    qsizetype begin = 0;
    // The extra round at i == size emits the last step, which has no separator after it.
    for (qsizetype i = 0; i <= path.size(); ++i) {
        if (i < path.size() && !isSeparator(path[i]))
            continue;
        const QStringView step = path.mid(begin, i - begin);
        if (!step.isEmpty() && step != QLatin1String("."))
            steps << step.toString();
        begin = i + 1;
    }
    return steps;
}

bool MaskSelects(const Mask &mask, const QStringList &memberSteps)
{
    const QStringList maskSteps = SplitPath(mask.pattern);
    // A mask without steps selects nothing, and a longer one than the path would make lastStart
    // negative.
    if (maskSteps.isEmpty() || maskSteps.size() > memberSteps.size())
        return false;
    const qsizetype lastStart = mask.recursive ? memberSteps.size() - maskSteps.size() : 0;
    for (qsizetype start = 0; start <= lastStart; ++start) {
        if (stepsMatchAt(maskSteps, memberSteps, start))
            return true;
    }
    return false;
}

bool AnyMaskSelects(const std::vector<Mask> &masks, const QStringList &memberSteps)
{
    for (const Mask &mask : masks) {
        if (MaskSelects(mask, memberSteps))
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
    const QStringList steps = SplitPath(rawPath);
    qsizetype pathBytes = 0;
    // Remembered instead of returned at once, so that a ".." step further on or a link is reported
    // ahead of the length.
    bool tooLong = false;
    for (const QString &step : steps) {
        if (step == QLatin1String(".."))
            return Refusal::ParentStep;
        const qsizetype stepBytes = step.toUtf8().size();
        // The extra byte stands for the separator, so "ab/c" counts as 3 + 2 = 5.
        pathBytes += stepBytes + 1;
        tooLong = tooLong || stepBytes > kMaxStepBytes;
    }
    if (kind == MemberKind::SymbolicLink || kind == MemberKind::HardLink)
        return Refusal::Link;
    if (kind != MemberKind::File && kind != MemberKind::Folder)
        return Refusal::Special;
    if (tooLong || pathBytes > kMaxPathBytes)
        return Refusal::TooLong;
    return Refusal::None;
}

QString RefusalText(Refusal refusal)
{
    switch (refusal) {
    case Refusal::None: return QString();
    case Refusal::AbsolutePath: return QStringLiteral("an absolute path would land outside the folder");
    case Refusal::ParentStep: return QStringLiteral("a \"..\" step would land outside the folder");
    case Refusal::Link: return QStringLiteral("a link is not unpacked");
    case Refusal::Special: return QStringLiteral("a device, pipe or socket is not unpacked");
    case Refusal::TooLong: return QStringLiteral("the path is longer than %1 bytes or a name longer than %2 bytes")
                                  .arg(kMaxPathBytes)
                                  .arg(kMaxStepBytes);
    }
    return QString();
}

} // namespace outside::sevenzip
