#include "stats/table_interaction_test.h"

void called_counts_of_table(const ContingencyTable& table, uint32_t counts[AIC_JOINT_CODES]) {
    for (int code = 0; code < AIC_JOINT_CODES; ++code) counts[code] = 0;
    // Cell 3*g1 + g2 of the table; the stored value of a called code g is g + 1.
    for (int g1 = 0; g1 < 3; ++g1)
        for (int g2 = 0; g2 < 3; ++g2)
            for (int y = 0; y < 2; ++y)
                counts[((g1 + 1) * 4 + (g2 + 1)) * 2 + y] =
                    static_cast<uint32_t>(table.class_counts[y][3 * g1 + g2]);
}

InteractionTest table_interaction_test(const ContingencyTable& table, FirthUse firth) {
    uint32_t counts[AIC_JOINT_CODES];
    called_counts_of_table(table, counts);
    return interaction_test(counts, diagnose_design(counts), firth);
}
