// The whole public API of the Brenlow3 solver library.
#pragma once

#include "brenlow3/board.hpp"
#include "brenlow3/board_file.hpp"
#include "brenlow3/errors.hpp"
#include "brenlow3/message_list.hpp"
#include "brenlow3/output_file.hpp"
#include "brenlow3/queue.hpp"
#include "brenlow3/solve.hpp"
#include "brenlow3/solver.hpp"
#include "brenlow3/version.hpp"
