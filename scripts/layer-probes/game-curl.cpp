// refused: the game on a library beneath the platform.
#include <curl/curl.h>
