// The list print's pages: the header with title and column captions, one detail row per record,
// and the footer with its time stamp and logo, laid out page by page from the records.
#pragma once

#include "list_export/job/list_columns.h"
#include "list_export/job/record_list.h"
#include "list_export/report/report_page.h"

#include <QDateTime>

namespace folivo {

inline constexpr int kCaptionLabels = 15;   // ListN1 .. ListN15
inline constexpr int kDataTexts = 13;       // ppDBN1 .. ppDBN13: N0 .. N12

struct ListReportSettings {
    QString title;
    int titleSize = 20;
    int32_t titleColor = 0;
    int dataSize = 12;
    int32_t dataColor = 0;
    bool perColumnColor = false;
    std::vector<ListColumn> columns;
    QImage logo;
    QString footer;
};

// Left of column k (0-based) from the band's edge, in mm: 10.85 mm, then one width unit 0.254 mm.
double columnLeft(const std::vector<ListColumn> &columns, size_t k);

// The space kept between the widest text of a column and the next column.
inline constexpr double kColumnGap = 2.54;

// The blue rules under the header and above the footer, mm from the band's edge. They end 7 mm
// short of the paper's right margin, and the columns end with them: a last caption drawn out to
// the margin ran past the rule under it.
inline constexpr double kRuleLeft = 6.085, kRuleWidth = 189.98;
inline constexpr double kTextsRight = kRuleLeft + kRuleWidth;

// Where the columns print and at which size. Each column starts where its width places it, but
// never nearer to the column before than that column's widest text (caption or value, in the
// report font) and the gap, so that no value runs into the next column. Texts that would then run
// past the rules' end are drawn together from the right, still apart; when they cannot stand
// apart on the paper at the chosen size, they print at the largest size at which they can. The
// widest text comes from what can differ between records (a stamp's and a value's digit counts,
// each distinct alarm text), not from every cell.
struct ColumnPlan {
    int dataSize = 12;            // the size captions and data print at
    std::vector<double> lefts;    // per column, mm from the band's edge
};
ColumnPlan planColumns(const std::vector<ListColumn> &columns, const RecordList &records, int dataSize);
std::vector<double> columnLefts(const std::vector<ListColumn> &columns, const RecordList &records, int dataSize);

// In per-column colour a white column would vanish on paper: it prints black.
int32_t columnTextColor(const ListReportSettings &settings, const ListColumn &column);

// Leading blanks and control characters removed.
QString captionText(const QString &caption);

// The title, the date and the time, as the footers show them: "Title  2024/3/7  9:05:00".
QString footerText(const QString &title, const QDateTime &at);

class ListReport {
public:
    ListReport(ListReportSettings settings, RecordList records);

    double rowHeight() const;
    int rowsPerPage() const;
    // At least one page: an empty list prints its header and footer.
    int pageCount() const;
    ReportPage page(int index) const;
    const RecordList &records() const { return records_; }
    // The size the captions and data print at: the chosen one, or smaller where the columns
    // could not otherwise stand apart.
    int dataSize() const { return dataSize_; }

private:
    void addHeader(ReportPage &page) const;
    void addRow(ReportPage &page, const ListRow &row, double top) const;
    void addFooter(ReportPage &page) const;

    ListReportSettings settings_;
    RecordList records_;
    int dataSize_ = 12;
    std::vector<double> lefts_;   // per column, from planColumns
};

} // namespace folivo

#include "list_export/job/job_options.h"

namespace folivo {

// The list print's settings from the job's request and dialog values.
ListReportSettings listReportSettings(const FolivoJob &job, QImage logo, const QDateTime &at);

} // namespace folivo
