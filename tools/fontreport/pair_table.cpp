/*
 * Fills a PairTable from the font the engine holds. build_pair_table picks the measured records,
 * sizes the error matrix by their number, measures the cells off the diagonal and then derives the
 * nearest neighbours; each step needs the one before. Rows and columns are indices into
 * references, not record slots. close_pairs and are_variants work on the finished data alone.
 */
#include "tools/fontreport/pair_table.h"

#include "ocr/font_records.h"
#include "ocr/ocr.h"

namespace {

constexpr uint8_t kFirstCode = 1;
constexpr uint8_t kLastCode = 253;

void collect_references(PairTable* table)
{
    for (uint16_t slot = 0; slot < ocr.record_count; ++slot) {
        const ReferenceRecord& record = ocr_record(slot);
        if (record.code < kFirstCode || record.code > kLastCode) {
            table->left_out.push_back({slot, record.code, LeftOut::unmeasured_code, 0});
            continue;
        }
        // A record counts only if the lookup by its code leads back to its own slot. If slots 3
        // and 9 both hold code 65 and the lookup gives 3, slot 9 is left out with earlier_slot 3.
        const uint16_t first = ocr_find_reference(record.code);
        if (first != slot) {
            table->left_out.push_back({slot, record.code, LeftOut::hidden_by_earlier, first});
            continue;
        }
        table->references.push_back({slot, record.code, display_char_of(record.code), record.display_char});
    }
}

void find_nearest(PairTable* table)
{
    const int n = table->size();
    table->nearest.assign(n, kNoNeighbor);
    for (int r = 0; r < n; ++r) {
        const TableReference& reference = table->references[r];
        uint8_t best = kNoPairTotal;
        for (int u = 0; u < n; ++u) {
            const TableReference& candidate = table->references[u];
            if (u == r || candidate.display == reference.code) continue;
            const uint8_t total = table->at(r, u).total;
            const int best_u = table->nearest[r];
            // While best is still kNoPairTotal an equal total must not win; the kNoNeighbor test
            // sees to that and keeps -1 from indexing references.
            if (total < best ||
                (total == best && best_u != kNoNeighbor && candidate.code < table->references[best_u].code)) {
                best = total;
                table->nearest[r] = u;
            }
        }
    }
}

}  // namespace

void build_pair_table(PairTable* table)
{
    *table = PairTable{};
    collect_references(table);
    const int n = table->size();
    table->errors.assign(static_cast<size_t>(n) * n, PairError{0, 0, 0});
    for (int r = 0; r < n; ++r) {
        const uint16_t reference_slot = table->references[r].slot;
        for (int u = 0; u < n; ++u) {
            if (u != r) table->at(r, u) = pair_error(table->references[u].slot, reference_slot);
        }
    }
    find_nearest(table);
}

bool are_variants(const TableReference& a, const TableReference& b)
{
    // Two zeros would match each other, so the last test excludes them; a zero cannot equal a
    // code, as the table's codes start at 1.
    return a.code == b.display_char || b.code == a.display_char ||
           (a.display_char != 0 && a.display_char == b.display_char);
}

std::vector<ClosePair> close_pairs(const PairTable& table, unsigned limit)
{
    std::vector<ClosePair> pairs;
    for (int r = 0; r < table.size(); ++r) {
        for (int u = 0; u < table.size(); ++u) {
            if (u == r || are_variants(table.references[r], table.references[u])) continue;
            if (table.at(r, u).total < limit) pairs.push_back({r, u});
        }
    }
    return pairs;
}
