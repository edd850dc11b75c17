#!/usr/bin/env bash
# One task of a Slurm job array: the task's share of a network's stations,
# fitted by soillab network on the task's cores into OUT/shard-K.
#
#   sbatch --array=1-N network-shard.sbatch DATA OUT [FIT OPTIONS...]
#
# DATA: the stations' files or a folder of them (every task reads them all to
# group them into stations, then fits its own share). A task that is run
# again (requeued, or resubmitted after a time limit) keeps the stations
# it had finished. Outside Slurm, set SLURM_ARRAY_TASK_ID and
# SLURM_ARRAY_TASK_COUNT to run a share by hand.
#SBATCH --job-name=soil-network
#SBATCH --cpus-per-task=8
#SBATCH --time=04:00:00
#SBATCH --output=soil-network-%A_%a.log
set -euo pipefail
data=${1:?usage: sbatch --array=1-N network-shard.sbatch DATA OUT [FIT OPTIONS...]}
out=${2:?usage: sbatch --array=1-N network-shard.sbatch DATA OUT [FIT OPTIONS...]}
shift 2
task=${SLURM_ARRAY_TASK_ID:?not a task of a job array: submit with sbatch --array=1-N}
tasks=${SLURM_ARRAY_TASK_COUNT:?not a task of a job array: submit with sbatch --array=1-N}
mkdir -p "$out"
status=0
soillab network "$data" --shard "$task/$tasks" --jobs "${SLURM_CPUS_PER_TASK:-1}" \
  --dir "$out/shard-$task" "$@" || status=$?
# 3: some stations failed, each named with its reason in the shard's table;
# the merge reports them with the rest, so the task itself succeeded.
[ "$status" -eq 3 ] && status=0
exit "$status"
