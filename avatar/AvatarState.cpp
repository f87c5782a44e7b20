/*
 * Keeps the one AvatarState as a function-local static, created on first call.
 */
#include "avatar/AvatarState.h"

AvatarState& avatarState() {
    static AvatarState state;
    return state;
}
