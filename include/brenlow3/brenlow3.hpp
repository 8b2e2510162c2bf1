// The whole public API of the Brenlow3 solver library (Brenlow3::Brenlow3,
// libbrenlow3.so, standard library only).
//
// The package ships three more headers, each included on its own:
// - brenlow3/probability.hpp, the exact mine probabilities: a library of its
//   own (Brenlow3::Probability) that needs GMP, whose header it includes;
// - brenlow3/play.hpp, whole games and the player (Brenlow3::Play, on top of
//   the probability engine); both name cells by brenlow3/cell_position.hpp;
// - brenlow3/component.hpp, the C entries and interfaces for a program that
//   loads libbrenlow3.so at run time instead of linking it.
// export.hpp comes with every header that needs it.
#pragma once

#include "brenlow3/board.hpp"
#include "brenlow3/board_file.hpp"
#include "brenlow3/errors.hpp"
#include "brenlow3/message_list.hpp"
#include "brenlow3/output_file.hpp"
#include "brenlow3/queue.hpp"
#include "brenlow3/solve.hpp"
#include "brenlow3/solver.hpp"
#include "brenlow3/statistics.hpp"
#include "brenlow3/version.hpp"
