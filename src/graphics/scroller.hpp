#pragma once

namespace dravel {

class Machine;
struct ShowData;

void init_scroller(Machine& pc, ShowData& show);
void scroller_step(Machine& pc, ShowData& show);
void draw_scroller_column(Machine& pc, ShowData& show);

}  // namespace dravel
