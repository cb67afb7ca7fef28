#!/usr/bin/env bash
# Keeps the layers of src/ true. Reads every #include "folder/..." of the sources and fails,
# naming file and line, when
#  - a folder includes a folder on a later layer, or a sibling on its own layer;
#  - inside one folder, a lower library includes a higher one (the core its ui/ library, the
#    cell engine's core its renderer or grid view);
#  - a library that must build without widgets (a folder's core, the cell renderer) includes a
#    Qt Widgets header.
#
# Usage: check-layers.sh SRC_DIR [QT_WIDGETS_INCLUDE_DIR]
# The Qt Widgets header names are read from the given folder (QtWidgets/ of the Qt install);
# without it the check falls back to the QtWidgets/ prefix and the common class names.
set -euo pipefail

src=${1:?usage: check-layers.sh SRC_DIR [QT_WIDGETS_INCLUDE_DIR]}
widgets_dir=${2:-}

# The layers, lowest first. Folders on one line are siblings and may not include each other.
layers=(
  "platform"
  "base cell"
  "store"
  "info numbering lots media"
  "editor output"
  "batch"
  "tree"
  "shell"
  "app"
)

declare -A level
for i in "${!layers[@]}"; do
  for f in ${layers[$i]}; do level[$f]=$i; done
done

# Rank of a library inside its folder: the core is 0, what is built on it is higher. Libraries
# of equal rank in one folder are siblings.
part_rank() { # folder part
  case "$1/$2" in
    cell/render) echo 1 ;;
    cell/view) echo 2 ;;
    app/assembly) echo 0 ;;
    app/*) echo 1 ;; # the program's entry sits on the window it puts together
    */ui|platform/db) echo 1 ;;
    *) echo 0 ;;
  esac
}

# Libraries allowed to use widgets: every ui/, the cell grid view, the program itself.
widgets_allowed() { # folder part
  case "$1/$2" in
    */ui|cell/view|app/*) return 0 ;;
    *) return 1 ;;
  esac
}

# The library of a path below src/: its folder and the part inside it (a sub-library folder, or
# "core" for the folder itself and its plain subfolders).
library_of() { # relative-path -> "folder part"
  local rel=$1 folder rest sub
  folder=${rel%%/*}
  rest=${rel#*/}
  sub=core
  if [[ $rest == */* ]]; then
    sub=${rest%%/*}
    case "$folder/$sub" in
      cell/render|cell/view|platform/db|*/ui|app/*) ;;
      *) sub=core ;;
    esac
  fi
  echo "$folder $sub"
}

widget_names=""
if [[ -n $widgets_dir && -d $widgets_dir ]]; then
  widget_names=$(ls "$widgets_dir" | grep -E '^Q[A-Za-z]+$' | tr '\n' '|' | sed 's/|$//')
fi
if [[ -z $widget_names ]]; then
  widget_names="QWidget|QApplication|QDialog|QMainWindow|QMenu|QMessageBox|QFileDialog|QLabel|QPushButton|QLineEdit|QComboBox|QTreeWidget|QTreeView|QTableView|QToolBar|QStatusBar|QLayout|QVBoxLayout|QHBoxLayout|QGridLayout|QScrollArea|QSplitter|QTextBrowser|QPrintDialog|QPrintPreviewDialog"
fi

faults=0
report() { echo "$1"; faults=$((faults + 1)); }

while IFS= read -r -d '' file; do
  rel=${file#"$src"/}
  read -r folder part < <(library_of "$rel")
  [[ -n ${level[$folder]+x} ]] || { report "$rel: folder '$folder' has no place in the layer order"; continue; }
  rank=$(part_rank "$folder" "$part")

  while IFS= read -r numbered; do
    lineno=${numbered%%:*}
    line=${numbered#*:}
    if [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([a-z]+)/([^\"]*)\" ]]; then
      target=${BASH_REMATCH[1]}
      target_path="$target/${BASH_REMATCH[2]}"
      [[ -n ${level[$target]+x} ]] || continue # not one of our folders
      if [[ $target != "$folder" ]]; then
        if (( level[$target] > level[$folder] )); then
          report "$rel:$lineno: $folder includes $target_path, a folder above it"
        elif (( level[$target] == level[$folder] )); then
          report "$rel:$lineno: $folder includes $target_path, a sibling on its own layer"
        fi
      else
        read -r _ tpart < <(library_of "$target_path")
        trank=$(part_rank "$target" "$tpart")
        if [[ $tpart != "$part" ]] && (( trank >= rank )); then
          report "$rel:$lineno: $folder/$part includes $target_path, a library above it or beside it"
        fi
      fi
    elif [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<(QtWidgets/)?([A-Za-z]+)\> ]]; then
      prefix=${BASH_REMATCH[1]}
      header=${BASH_REMATCH[2]}
      if ! widgets_allowed "$folder" "$part"; then
        if [[ -n $prefix ]] || [[ $header =~ ^($widget_names)$ ]]; then
          report "$rel:$lineno: $folder/$part builds without widgets but includes <$prefix$header>"
        fi
      fi
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include' "$file" || true)
done < <(find "$src" -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)

if (( faults > 0 )); then
  echo "check-layers: $faults include(s) against the layer order"
  exit 1
fi
echo "check-layers: every include follows the layer order"
