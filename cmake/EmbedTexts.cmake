# Writes OUT: a C++ source holding the concatenated text tables IN ("|"-separated file names).
string(REPLACE "|" ";" files "${IN}")
set(body "")
foreach(f IN LISTS files)
  file(READ "${f}" content)
  string(APPEND body "${content}\n")
endforeach()
file(WRITE "${OUT}.tmp" "extern const char* const kovraTextData;\nconst char* const kovraTextData = R\"KOVRATEXT(${body})KOVRATEXT\";\n")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
