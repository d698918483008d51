// A computed column's formula as the user types it, with its column references replaced by a
// row's cells. Whatever the text, the value is a finite number (errors give 0), blanks change
// nothing, and the evaluation stays within the fuzzer's time limit.

#include "fuzz_support.h"

#include "reports/core/custom_columns.h"
#include "reports/core/formula_evaluator.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const QStringList headers{QStringLiteral("单价"), QStringLiteral("数量"), QStringLiteral("总额"), QStringLiteral("序号")};
    QStringList cells;
    for (qsizetype i = 0; i < headers.size(); ++i)
        cells << QString::fromStdString(in.ConsumeRandomLengthString(24));
    const std::string typed = in.ConsumeRemainingBytesAsString();
    const QString formula = QString::fromUtf8(typed.data(), qsizetype(typed.size()));

    const double plain = evaluateFormula(formula);
    FUZZ_CHECK(std::isfinite(plain));
    const double blanks = evaluateFormula(QStringLiteral(" ") + formula + QStringLiteral("\t"));
    FUZZ_CHECK(blanks == plain || (blanks == 0 && plain == 0));

    for (const QString &cell : cells)
        (void)formulaCellNumber(cell);
    const QString substituted = substituteFormulaCells(formula, headers, cells);
    FUZZ_CHECK(std::isfinite(evaluateFormula(substituted)));
    return 0;
}
