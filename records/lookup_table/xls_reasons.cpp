// What freexl's codes mean, in words an operator can act on.
#include "records/lookup_table/workbook_sheet.h"

#include <freexl.h>

#include <array>

namespace lookup {

namespace {

// One code and its meaning in both languages. The pointers refer to string literals, which live as
// long as the program, so nothing here is owned or freed.
struct Reason {
    // The search key of freexlReason(); the first entry with a code wins, so a second one for the
    // same code would not be reached.
    int code;
    const char *chinese;
    const char *english;
};

// The codes of freexl 1.0; several share one meaning for the operator: the file is damaged.
constexpr std::array kReasons{
    Reason{FREEXL_FILE_NOT_FOUND, "文件不存在或无法读取", "the file does not exist or cannot be read"},
    Reason{FREEXL_NULL_HANDLE, "freexl 没有打开工作簿", "freexl opened no workbook"},
    Reason{FREEXL_INVALID_HANDLE, "freexl 没有打开工作簿", "freexl opened no workbook"},
    Reason{FREEXL_INSUFFICIENT_MEMORY, "内存不足", "there is not enough memory"},
    Reason{FREEXL_NULL_ARGUMENT, "读取程序调用出错", "the reader called freexl wrongly"},
    Reason{FREEXL_INVALID_INFO_ARG, "读取程序调用出错", "the reader called freexl wrongly"},
    Reason{FREEXL_INVALID_CFBF_HEADER, "文件不是复合文档 (没有有效的文件头)", "the file is no compound document (its header is not valid)"},
    Reason{FREEXL_CFBF_READ_ERROR, "文件已损坏或不完整 (读取错误)", "the file is damaged or cut short (read error)"},
    Reason{FREEXL_CFBF_SEEK_ERROR, "文件已损坏或不完整 (定位错误)", "the file is damaged or cut short (seek error)"},
    Reason{FREEXL_CFBF_INVALID_SIGNATURE, "复合文档的签名无效", "the compound document's signature is not valid"},
    Reason{FREEXL_CFBF_INVALID_SECTOR_SIZE, "复合文档的扇区大小无效", "the compound document's sector size is not valid"},
    Reason{FREEXL_CFBF_EMPTY_FAT_CHAIN, "复合文档的分配表为空", "the compound document's allocation table is empty"},
    Reason{FREEXL_CFBF_ILLEGAL_FAT_ENTRY, "复合文档的分配表已损坏", "the compound document's allocation table is damaged"},
    Reason{FREEXL_BIFF_INVALID_BOF, "工作簿的记录已损坏 (BOF)", "the workbook's records are damaged (BOF)"},
    Reason{FREEXL_BIFF_INVALID_SST, "工作簿的共享字符串表已损坏", "the workbook's shared string table is damaged"},
    Reason{FREEXL_BIFF_ILLEGAL_SST_INDEX, "单元格指向不存在的共享字符串", "a cell names a shared string that does not exist"},
    Reason{FREEXL_BIFF_WORKBOOK_NOT_FOUND, "文件中没有工作簿", "the file holds no workbook"},
    Reason{FREEXL_BIFF_ILLEGAL_SHEET_INDEX, "工作簿没有工作表", "the workbook has no worksheet"},
    Reason{FREEXL_BIFF_UNSELECTED_SHEET, "没有选定工作表", "no worksheet is selected"},
    Reason{FREEXL_INVALID_CHARACTER, "文字不符合工作簿声明的字符集", "a text does not fit the workbook's character set"},
    Reason{FREEXL_UNSUPPORTED_CHARSET, "不支持工作簿的字符集", "the workbook's character set is not supported"},
    Reason{FREEXL_ILLEGAL_CELL_ROW_COL, "单元格在工作表范围之外", "a cell lies outside the sheet"},
    Reason{FREEXL_ILLEGAL_RK_VALUE, "数字单元格已损坏", "a number cell is damaged"},
    Reason{FREEXL_INVALID_MINI_STREAM, "复合文档的小流已损坏", "the compound document's mini stream is damaged"},
    Reason{FREEXL_CFBF_ILLEGAL_MINI_FAT_ENTRY, "复合文档的小分配表已损坏", "the compound document's mini allocation table is damaged"},
    Reason{FREEXL_CRAFTED_FILE, "文件严重损坏 (可能是特制的)", "the file is badly damaged (perhaps made to be)"},
};

} // namespace

// Searches the table from the front and wraps the meaning found into a full sentence. FREEXL_OK
// has no entry and would be worded as an error too, so callers check for success first.
QString freexlReason(int code, Language language)
{
    for (const Reason &reason : kReasons) {
        // arg() fills the lowest marker left, so the meaning goes in first and the code second. A
        // meaning that itself held a marker such as %1 would receive the code in its place; the
        // table's texts must stay free of them.
        if (reason.code == code)
            return platform::zhEn(language, "不是可读的 .xls 工作簿: %1 (freexl 错误 %2)", "not a readable .xls workbook: %1 (freexl error %2)")
                .arg(platform::zhEn(language, reason.chinese, reason.english))
                .arg(code);
    }
    // A code without an entry still gives a complete message, and its number is then the one clue
    // to the cause.
    return platform::zhEn(language, "不是可读的 .xls 工作簿 (freexl 错误 %1)", "not a readable .xls workbook (freexl error %1)").arg(code);
}

// For an open that reported success but gave no handle: there is no error code to look up, so
// freexlReason() cannot serve. readXlsSheetHere() asks for this text before it uses the handle.
QString xlsNotOpenedReason(Language language)
{
    // The marker shows the limit itself, 1 << 20 = 1048576, so the sentence follows the constant.
    return platform::zhEn(language,
                          "不是可读的 .xls 工作簿: freexl 没有打开它, 也没有说明原因; 工作簿中不同的文字多于 %1 个时就是这样",
                          "not a readable .xls workbook: freexl opened nothing and said no reason, as it does for a workbook "
                          "of more than %1 different texts")
        .arg(kFreexlMaxStrings);
}

} // namespace lookup
