# Sourced by setup.sh and test.sh.

# build_folder FOLDER [cmake options...]: configure once, then build.
build_folder() {
  local folder=$1
  shift
  if [ ! -f "$folder/build.ninja" ]; then
    cmake -S . -B "$folder" -G Ninja "$@"
  fi
  cmake --build "$folder"
}
