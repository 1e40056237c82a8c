// Table velno of XlsSQL.mdb: the text and number pairs, one connection from start to exit.
#pragma once

#include "platform/access_database.h"

#include <QString>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace lookup {

struct LookupRow {
    QString id;
    QString text;                    // N0
    std::optional<int32_t> number;   // N1; empty when the workbook cell was blank
};

class LookupStore {
public:
    // Opens the database, creating it with an empty velno when the file does not exist.
    static std::expected<std::unique_ptr<LookupStore>, QString> open(const QString &path, platform::Language language);

    // The first row of that N0 or N1, by bound statements only. An error is the driver's text.
    std::expected<std::optional<int32_t>, QString> numberFor(const QString &text) const;
    std::expected<std::optional<QString>, QString> textFor(int32_t number) const;

    // All rows replaced in one transaction: on any failure the old rows stay. progress, when
    // given, learns the rows written and all rows now and then.
    std::expected<void, QString> replaceRows(const std::vector<LookupRow> &rows,
                                             const std::function<void(size_t done, size_t total)> &progress = {});
    std::expected<std::vector<LookupRow>, QString> rows() const;

private:
    explicit LookupStore(std::unique_ptr<platform::AccessDatabase> db) : db_(std::move(db)) {}
    std::unique_ptr<platform::AccessDatabase> db_;
};

platform::DatabaseSchema lookupSchema();

} // namespace lookup
