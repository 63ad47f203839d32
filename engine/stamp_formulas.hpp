// Which primitive stamps each kind of element makes, for any number type: the double assembly
// and the exact one share these formulas.
#pragma once

#include "analysis_state.hpp"

namespace zentrivox {

// `Stamps` supplies the numbers and the primitives:
//   value(e)                          the element's value
//   one()                             the number 1
//   reciprocal(x)                     1 / x
//   transconductance(g, a, b, c, d)   a current g (v_c - v_d) from a to b
//   currentSource(x, a, b)            a current x from a to b through the source
template <typename Stamps>
void stampFormulas(Stamps& s, const Element& e) {
    switch (e.name[0]) {
        case 'R': {
            const auto g = s.reciprocal(s.value(e));
            s.transconductance(g, e.a, e.b, e.a, e.b);
            break;
        }
        case 'G':
            s.transconductance(s.value(e), e.a, e.b, e.c, e.d);
            break;
        case 'I':
            s.currentSource(s.value(e), e.a, e.b);
            break;
        case 'V':  // row x: v_a - v_b = value
            s.transconductance(s.one(), 0, e.x, e.a, e.b);
            s.currentSource(s.value(e), e.x, 0);
            break;
        case 'E':  // row x: v_a - v_b = value (v_c - v_d)
            s.transconductance(s.one(), 0, e.x, e.a, e.b);
            s.transconductance(s.value(e), e.x, 0, e.c, e.d);
            break;
        case 'F':  // column x: the controlling current, from c to d through the short
            s.transconductance(s.value(e), e.a, e.b, e.x, 0);
            s.transconductance(s.one(), e.c, e.d, e.x, 0);
            break;
        case 'H':  // row y: v_a - v_b = value times the current x
            s.transconductance(s.one(), 0, e.y, e.a, e.b);
            s.transconductance(s.value(e), e.y, 0, e.x, 0);
            s.transconductance(s.one(), e.c, e.d, e.x, 0);
            break;
        default:  // an op-amp is all contraction
            break;
    }
}

}  // namespace zentrivox
