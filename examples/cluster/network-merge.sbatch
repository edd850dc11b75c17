#!/usr/bin/env bash
# The job after a network's job array: its N shards joined into OUT/all,
# the same table, picture and summary as one run over every station.
#
#   sbatch --dependency=afterany:ARRAY_JOB network-merge.sbatch OUT N
#
# afterany, not afterok: a shard whose task died is then named by the merge
# ("shard K/N is missing"), which refuses to write a table without it.
#SBATCH --job-name=soil-network-merge
#SBATCH --cpus-per-task=1
#SBATCH --time=00:30:00
#SBATCH --output=soil-network-merge-%j.log
set -euo pipefail
out=${1:?usage: sbatch network-merge.sbatch OUT N}
count=${2:?usage: sbatch network-merge.sbatch OUT N}
shards=()
for ((k = 1; k <= count; k++)); do shards+=("$out/shard-$k"); done
soillab network --merge "${shards[@]}" --dir "$out/all"
