# What a user types at each program, then the end of input: sourced by the
# start-up benchmarks.
declare -A typed=(
  [nameinit]=$'Ivan Petrov Ivanov\n\n'
  [namesub]=$'Pelisa Dorotarbeka\n\n'
  [nameedit]=$'\n'
  [tripbook]=$'1\nSofia\nVarna\n443.5\n25.40\n1 3 2024\n8\n1 3 2024\n14\n\n'
)
