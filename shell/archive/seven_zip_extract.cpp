/*
 * Runs an extraction job and reports it through the owner's optional callbacks. The mask text is
 * split into a list, which feeds both the logged command line and the job itself. Afterwards the
 * report text, refused members and failures are handed on in that order, and the report text is
 * reduced to a result number.
 */
#include "shell/archive/seven_zip_extract.h"

#include "outside/sevenzip/sevenzip.h"

#include <exception>

namespace shell {

namespace {

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

outside::sevenzip::ExtractJob jobFor(const QString &archive, const QStringList &masks, const QString &outputFolder,
                                     KeepPaths keepPaths, Recurse recurse, const outside::sevenzip::ExtractLimits &limits)
{
    using outside::sevenzip::Command;
    outside::sevenzip::ExtractJob job;
    job.command = keepPaths == KeepPaths::Yes ? Command::ExtractKeepingPaths : Command::ExtractFlat;
    job.archive = archive;
    job.outputFolder = outputFolder;
    job.limits = limits;
    // The recurse choice is carried by each mask, not by the job.
    for (const QString &mask : masks)
        job.masks.push_back({mask, recurse == Recurse::Yes});
    return job;
}

int extract(const SevenZipOwner &owner, const QString &archive, const QStringList &masks, const QString &outputFolder,
            KeepPaths keepPaths, Recurse recurse)
{
    outside::sevenzip::ProgressCallback progress;
    // Without an owner callback the progress function stays empty. The lambda refers to the owner,
    // which must outlive the run.
    if (owner.progress)
        progress = [&owner](const outside::sevenzip::ProgressRecord &record) { return owner.progress(record.total, record.done); };
    const outside::sevenzip::ExtractReport report =
        outside::sevenzip::SevenZip(jobFor(archive, masks, outputFolder, keepPaths, recurse, owner.limits), progress);
    if (owner.log)
        owner.log(report.text);
    if (owner.refusedMember) {
        // The two lists are matched by index; value() gives an empty reason where the second list
        // is shorter.
        for (qsizetype i = 0; i < report.refusedMembers.size(); ++i)
            owner.refusedMember(report.refusedMembers[i], report.refusedReasons.value(i));
    }
    if (owner.failure) {
        for (const QString &reason : report.failures)
            owner.failure(reason);
    }
    // Only the text decides the number; refused members and failures do not change it by
    // themselves.
    return SevenZipResult(report.text);
}

} // namespace

QStringList SplitMasks(const QString &masks)
{
    QStringList result;
    for (QString mask : masks.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // The size test keeps a lone quote from counting as a pair. A mask of just two quotes
        // becomes empty and is dropped below.
        if (mask.size() >= 2 && mask.front() == QLatin1Char('"') && mask.back() == QLatin1Char('"'))
            mask = mask.mid(1, mask.size() - 2);
        if (!mask.isEmpty())
            result << mask;
    }
    // The list is never empty: no usable mask means everything.
    if (result.isEmpty())
        result << QStringLiteral("*.*");
    return result;
}

QString SevenZipCommandLine(const QString &archive, const QStringList &masks, const QString &outputFolder,
                            KeepPaths keepPaths, Recurse recurse)
{
    QStringList steps;
    // SevenZipExtract only logs this text, while jobFor sets up the run, so a change to the
    // switches must be made in both.
    steps << (keepPaths == KeepPaths::Yes ? QStringLiteral("x") : QStringLiteral("e")) << quoted(archive)
          << QStringLiteral("-o") + quoted(outputFolder);
    const QString include = recurse == Recurse::Yes ? QStringLiteral("-ir!") : QStringLiteral("-i!");
    // The first mask stands bare and later ones need an include switch: a.bin and b.bin without
    // recursion give "a.bin" -i!"b.bin".
    for (qsizetype i = 0; i < masks.size(); ++i)
        steps << (i == 0 ? quoted(masks[i]) : include + quoted(masks[i]));
    if (recurse == Recurse::Yes)
        steps << QStringLiteral("-r");
    steps << QStringLiteral("-hide") << QStringLiteral("-y");
    return steps.join(QLatin1Char(' '));
}

int SevenZipResult(const QString &report)
{
    const QString lower = report.toLower();
    // Tested before "error:", so a report holding both counts as aborted.
    if (lower.contains(QLatin1String("operation aborted")))
        return 2;
    if (lower.contains(QLatin1String("error:")))
        return 1;
    return 0;
}

int SevenZipExtract(const SevenZipOwner &owner, const QString &archive, const QString &masks,
                    const QString &outputFolder, KeepPaths keepPaths, Recurse recurse)
{
    try {
        const QStringList maskList = SplitMasks(masks);
        // Logged before the run, so the command is on record even when the extraction throws.
        if (owner.log)
            owner.log(SevenZipCommandLine(archive, maskList, outputFolder, keepPaths, recurse));
        return extract(owner, archive, maskList, outputFolder, keepPaths, recurse);
    } catch (const std::exception &) {
        // Exceptions end here, including those from the owner's callbacks, and 3 stays distinct
        // from the 0 to 2 read from a report.
        return 3;
    } catch (...) {
        return 3;
    }
}

} // namespace shell
