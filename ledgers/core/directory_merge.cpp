#include "ledgers/core/directory_merge.h"

#include "common/store/table_catalog.h"
#include "ledgers/core/order_amount.h"
#include "ledgers/core/party_record_view.h"

#include <algorithm>
#include <array>
#include <span>
#include <variant>

namespace {

struct MergePlan {
    StoredDirectoryEntry merged;
    DirectoryEntryKey target;
    std::vector<int> records;
    std::vector<QString> amounts; // the new 物品总额 of each record
};

// Finds the merged entry's records and computes and checks every text to write; writes nothing.
std::variant<MergePlan, EntryResult> planMerge(const RecordTable &detail, const StoredDirectoryEntry &merged,
                                               const DirectoryEntryKey &target)
{
    EntryResult refused = checkEntryTexts(detail, target);
    if (refused.outcome != EntryOutcome::Done)
        return refused;
    PartyRecords found = findEntryRecords(detail, merged.key);
    if (!found.complete) {
        refused.outcome = EntryOutcome::ScanIncomplete;
        return refused;
    }
    MergePlan plan{merged, target, std::move(found.records), {}};
    const int quantityField = detail.fieldIndex(fields::Quantity);
    const int amountField = detail.fieldIndex(fields::Amount);
    plan.amounts.reserve(plan.records.size());
    for (const int number : plan.records) {
        const Record record = detail.read(number);
        if (!record.isValid()) {
            refused.outcome = EntryOutcome::WriteFailed;
            refused.error = TableError::Io;
            return refused;
        }
        // ComputeLineAmount with both texts parsed as numbers.
        QString amount = lineAmountText(record.text(quantityField), target.price, AmountQuantity::FullNumber);
        refused.error = detail.checkValue(amountField, amount);
        if (refused.error != TableError::None) {
            refused.outcome = EntryOutcome::Refused;
            refused.field = fields::Amount.toString();
            refused.fieldWidth = detail.fieldWidth(fields::Amount);
            return refused;
        }
        plan.amounts.push_back(std::move(amount));
    }
    return plan;
}

// Records rewritten by one call of the engine; their progress is reported together.
constexpr std::size_t RecordsPerWrite = 4096;

EntryResult applyMerge(RecordTable &directory, RecordTable &detail, const MergePlan &plan, const EntryProgress &progress)
{
    EntryResult result;
    const std::array<int, 6> written{detail.fieldIndex(fields::Party),  detail.fieldIndex(fields::Item),
                                     detail.fieldIndex(fields::UnitPrice), detail.fieldIndex(fields::Amount),
                                     detail.fieldIndex(fields::Unit),   detail.fieldIndex(fields::Contact)};
    const DirectoryEntryKey &key = plan.target;
    const std::size_t total = plan.records.size();
    std::vector<FieldValue> values;
    for (std::size_t first = 0; first < total; first += RecordsPerWrite) {
        const std::size_t end = std::min(total, first + RecordsPerWrite);
        values.clear();
        for (std::size_t i = first; i < end; ++i) {
            for (const QString &text : {key.party, key.item, key.price, plan.amounts[i], key.unit, key.contact})
                values.emplace_back(text);
        }
        int done = 0;
        const TableError error = detail.writeFieldsInRecords(
            std::span<const int>(plan.records).subspan(first, end - first), written, values, &done);
        result.detailRecords = int(first) + done;
        if (error != TableError::None) {
            result.outcome = EntryOutcome::WriteFailed;
            result.error = error;
            return result; // the merged entry stays: its remaining records still belong to it
        }
        if (progress)
            progress(int(end), int(total));
    }

    // Last: the merged entry, found again (a modification has appended its new entry meanwhile).
    const std::optional<StoredDirectoryEntry> merged = findDirectoryEntry(directory, {plan.merged.code, plan.merged.key});
    TableError error = merged ? directory.markDeleted(merged->record) : TableError::NoSuchRecord;
    const TableError purged = directory.purgeDeleted();
    if (error == TableError::None)
        error = purged;
    if (error != TableError::None) {
        result.outcome = EntryOutcome::WriteFailed;
        result.error = error;
    }
    return result;
}

EntryResult outcome(EntryOutcome kind)
{
    EntryResult result;
    result.outcome = kind;
    return result;
}

} // namespace

EntryResult mergeDirectoryEntries(RecordTable &directory, RecordTable &detail, const ShownDirectoryEntry &mergedEntry,
                                  const std::optional<ShownDirectoryEntry> &targetEntry, const EntryProgress &progress)
{
    if (!targetEntry)
        return outcome(EntryOutcome::NoTarget);
    if (mergedEntry == *targetEntry)
        return outcome(EntryOutcome::SameEntry);
    const std::optional<StoredDirectoryEntry> merged = findDirectoryEntry(directory, mergedEntry);
    if (!merged)
        return outcome(EntryOutcome::EntryMissing);
    const std::optional<StoredDirectoryEntry> target = findDirectoryEntry(directory, *targetEntry);
    if (!target)
        return outcome(EntryOutcome::TargetMissing);

    std::variant<MergePlan, EntryResult> plan = planMerge(detail, *merged, target->key);
    if (auto *refused = std::get_if<EntryResult>(&plan))
        return *refused;
    return applyMerge(directory, detail, std::get<MergePlan>(plan), progress);
}

EntryResult modifyDirectoryEntry(RecordTable &directory, RecordTable &detail, const ShownDirectoryEntry &editedEntry,
                                 const DirectoryEntryKey &changed, const EntryProgress &progress)
{
    const std::optional<StoredDirectoryEntry> edited = findDirectoryEntry(directory, editedEntry);
    if (!edited)
        return outcome(EntryOutcome::EntryMissing);
    EntryResult checked = checkEntryTexts(directory, changed);
    if (checked.outcome != EntryOutcome::Done)
        return checked;
    if (findIdenticalEntry(directory, changed))
        return outcome(EntryOutcome::Identical);
    std::variant<MergePlan, EntryResult> plan = planMerge(detail, *edited, changed);
    if (auto *refused = std::get_if<EntryResult>(&plan))
        return *refused;

    const EntryResult added = addDirectoryEntry(directory, changed);
    if (added.outcome != EntryOutcome::Done)
        return added;
    EntryResult result = applyMerge(directory, detail, std::get<MergePlan>(plan), progress);
    result.code = added.code;
    return result;
}
