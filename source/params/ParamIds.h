#pragma once

#include "ParamTable.h"

#include <cstdint>

// Row indices of the parameter table, known at compile time: pid::flt_cutoff is the row of
// "flt_cutoff". A misspelt name does not compile.
namespace pid
{
#define ZINDO_ID_ROW(id, ...) id,
#define ZINDO_ID_BLOCK_ROW(prefix, suffix, ...) prefix##_##suffix,
enum : int32_t
{
    ZINDO_PARAM_ROWS (ZINDO_ID_ROW, ZINDO_ID_BLOCK_ROW)
    count
};
#undef ZINDO_ID_ROW
#undef ZINDO_ID_BLOCK_ROW
} // namespace pid

// Offsets inside the repeated blocks: an oscillator's rows start at a_on or b_on, an envelope's at
// eN_delay, an LFO's at lN_rate. pid::b_on + pid::osc::pos is pid::b_pos.
#define ZINDO_OFFSET_ROW(...)
#define ZINDO_OFFSET_BLOCK_ROW(prefix, suffix, ...) suffix,
namespace pid::osc
{
enum : int32_t { ZINDO_OSCILLATOR_ROWS (ZINDO_OFFSET_ROW, ZINDO_OFFSET_BLOCK_ROW, x, "", false) size };
}
namespace pid::env
{
enum : int32_t { ZINDO_ENVELOPE_ROWS (ZINDO_OFFSET_ROW, ZINDO_OFFSET_BLOCK_ROW, x, 0, 0, 0) size };
}
namespace pid::lfo
{
enum : int32_t { ZINDO_LFO_ROWS (ZINDO_OFFSET_ROW, ZINDO_OFFSET_BLOCK_ROW, x, 0) size };
}
#undef ZINDO_OFFSET_ROW
#undef ZINDO_OFFSET_BLOCK_ROW

namespace pid
{
constexpr int32_t oscillators[] = { a_on, b_on };
constexpr int32_t envelopes[] = { e1_delay, e2_delay, e3_delay, e4_delay };
constexpr int32_t lfos[] = { l1_rate, l2_rate, l3_rate, l4_rate };
constexpr int32_t firstMacro = macro1;
} // namespace pid

// Code steps through the blocks by adding offsets to a block's first row, so every row of every
// block must sit at its block's offset, and the numbered blocks must follow each other.
#define ZINDO_CHECK_ROW(...)
#define ZINDO_CHECK_OSCILLATOR_ROW(prefix, suffix, ...) \
    static_assert (pid::prefix##_##suffix == pid::prefix##_on + pid::osc::suffix);
#define ZINDO_CHECK_ENVELOPE_ROW(prefix, suffix, ...) \
    static_assert (pid::prefix##_##suffix == pid::prefix##_delay + pid::env::suffix);
#define ZINDO_CHECK_LFO_ROW(prefix, suffix, ...) \
    static_assert (pid::prefix##_##suffix == pid::prefix##_rate + pid::lfo::suffix);
ZINDO_OSCILLATOR_ROWS (ZINDO_CHECK_ROW, ZINDO_CHECK_OSCILLATOR_ROW, a, "", false)
ZINDO_OSCILLATOR_ROWS (ZINDO_CHECK_ROW, ZINDO_CHECK_OSCILLATOR_ROW, b, "", false)
ZINDO_ENVELOPE_ROWS (ZINDO_CHECK_ROW, ZINDO_CHECK_ENVELOPE_ROW, e1, 0, 0, 0)
ZINDO_ENVELOPE_ROWS (ZINDO_CHECK_ROW, ZINDO_CHECK_ENVELOPE_ROW, e2, 0, 0, 0)
ZINDO_ENVELOPE_ROWS (ZINDO_CHECK_ROW, ZINDO_CHECK_ENVELOPE_ROW, e3, 0, 0, 0)
ZINDO_ENVELOPE_ROWS (ZINDO_CHECK_ROW, ZINDO_CHECK_ENVELOPE_ROW, e4, 0, 0, 0)
ZINDO_LFO_ROWS (ZINDO_CHECK_ROW, ZINDO_CHECK_LFO_ROW, l1, 0)
ZINDO_LFO_ROWS (ZINDO_CHECK_ROW, ZINDO_CHECK_LFO_ROW, l2, 0)
ZINDO_LFO_ROWS (ZINDO_CHECK_ROW, ZINDO_CHECK_LFO_ROW, l3, 0)
ZINDO_LFO_ROWS (ZINDO_CHECK_ROW, ZINDO_CHECK_LFO_ROW, l4, 0)
#undef ZINDO_CHECK_ROW
#undef ZINDO_CHECK_OSCILLATOR_ROW
#undef ZINDO_CHECK_ENVELOPE_ROW
#undef ZINDO_CHECK_LFO_ROW

static_assert (pid::b_on == pid::a_on + pid::osc::size);
static_assert (pid::e2_delay == pid::e1_delay + pid::env::size && pid::e3_delay == pid::e2_delay + pid::env::size
               && pid::e4_delay == pid::e3_delay + pid::env::size);
static_assert (pid::l2_rate == pid::l1_rate + pid::lfo::size && pid::l3_rate == pid::l2_rate + pid::lfo::size
               && pid::l4_rate == pid::l3_rate + pid::lfo::size);
static_assert (pid::macro4 == pid::macro1 + 3);
