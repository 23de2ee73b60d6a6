#include "data_files.hpp"
namespace dravel::data { Bytes make_module() { return Bytes(16, 0); } }
