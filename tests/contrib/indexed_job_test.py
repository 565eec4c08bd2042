#!/usr/bin/env python3
"""Checks the Kubernetes Indexed Job as far as a machine without a cluster can: it parses, it is
an Indexed Job of N completions, and each pod runs the very command line the Slurm array's task
of the same shard runs (both files are run with a stand-in for nubaros that prints its
arguments). Exits 77 (skipped) where PyYAML is missing."""

import math
import os
import stat
import subprocess
import sys
import tempfile
import unittest

try:
    import yaml
except ImportError:
    print("indexed job test: SKIPPED: PyYAML is missing (Debian package python3-yaml)")
    sys.exit(77)

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MANIFEST = os.path.join(ROOT, "contrib/kubernetes/nubaros-indexed-job.yaml")
SBATCH = os.path.join(ROOT, "contrib/slurm/nubaros-array.sbatch")


def cpu_count(quantity):
    """A CPU quantity as the downward API hands it to a pod (divisor 1): rounded up."""
    milli = int(quantity[:-1]) if quantity.endswith("m") else round(float(quantity) * 1000)
    return str(math.ceil(milli / 1000))


class IndexedJob(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(MANIFEST, encoding="utf-8") as f:
            docs = list(yaml.safe_load_all(f))
        if len(docs) != 1:
            raise AssertionError(f"{MANIFEST} holds {len(docs)} documents, not one Job")
        cls.job = docs[0]
        cls.spec = cls.job["spec"]
        cls.pod = cls.spec["template"]["spec"]
        cls.container = cls.pod["containers"][0]
        cls.stubs = tempfile.TemporaryDirectory()
        # Named nubaros so that the pod finds it on PATH, as the Slurm task finds it by NUBAROS.
        cls.stub = os.path.join(cls.stubs.name, "nubaros")
        with open(cls.stub, "w", encoding="utf-8") as f:
            f.write('#!/bin/sh\nprintf "%s\\0" "$@"\n')
        os.chmod(cls.stub, stat.S_IRWXU)

    @classmethod
    def tearDownClass(cls):
        cls.stubs.cleanup()

    def test_is_an_indexed_job_that_never_retries_a_shard(self):
        self.assertEqual((self.job["apiVersion"], self.job["kind"]), ("batch/v1", "Job"))
        self.assertEqual(self.spec["completionMode"], "Indexed")
        n = self.spec["completions"]
        self.assertIsInstance(n, int)
        self.assertGreaterEqual(n, 1)
        self.assertIn(self.spec["parallelism"], range(1, n + 1))
        self.assertEqual(self.spec["backoffLimit"], 0)
        self.assertEqual(self.pod["restartPolicy"], "Never")

    def test_every_word_of_the_command_line_is_a_string(self):
        # Kubernetes refuses numbers here; unquoted 42 or -0 would be numbers in YAML.
        for word in self.container["command"] + self.container["args"]:
            self.assertIsInstance(word, str, word)

    def test_runs_where_the_shared_volume_is_mounted(self):
        mounts = [m["mountPath"] for m in self.container["volumeMounts"]]
        work = self.container["workingDir"]
        self.assertTrue(any(work == m or work.startswith(m + "/") for m in mounts), mounts)
        claims = {v["name"] for v in self.pod["volumes"] if "persistentVolumeClaim" in v}
        for m in self.container["volumeMounts"]:
            self.assertIn(m["name"], claims)

    def pod_env(self, index):
        env = {"PATH": self.stubs.name + ":" + os.environ["PATH"],
               "JOB_COMPLETION_INDEX": str(index)}
        requests = self.container["resources"]["requests"]
        for e in self.container.get("env", []):
            if "value" in e:
                env[e["name"]] = e["value"]
            else:
                field = e["valueFrom"]["resourceFieldRef"]["resource"]
                self.assertEqual(field, "requests.cpu", e)
                env[e["name"]] = cpu_count(requests["cpu"])
        return env

    def task_env(self, k, n, cpus):
        return {"PATH": os.environ["PATH"], "NUBAROS": self.stub, "SLURM_ARRAY_TASK_ID": str(k),
                "SLURM_ARRAY_TASK_MAX": str(n), "SLURM_CPUS_ON_NODE": cpus}

    def run_words(self, command, env):
        out = subprocess.run(command, env=env, check=True, stdout=subprocess.PIPE).stdout
        return out.decode().split("\0")[:-1]

    def test_each_pod_runs_what_the_slurm_task_of_its_shard_runs(self):
        n = self.spec["completions"]
        cpus = cpu_count(self.container["resources"]["requests"]["cpu"])
        options = self.container["args"]
        self.assertIn("--seed", options)  # shards must paint as one run would
        for k in sorted({1, 2, n}):
            with self.subTest(shard=k):
                pod = self.run_words(self.container["command"] + options, self.pod_env(k - 1))
                task = self.run_words(["bash", SBATCH] + options, self.task_env(k, n, cpus))
                self.assertEqual(pod, task)
                self.assertEqual(pod[:5], ["paint", "--shard", f"{k}/{n}", "-j", cpus])
                self.assertEqual(pod[5:], [o.replace("{}", str(k)) for o in options])

    def test_shard_number_goes_into_the_values_of_output_and_report_alone(self):
        n = self.spec["completions"]
        k = 2
        # Options as nubaros reads them: a list named -o is --files-from's value, and every word
        # after "--" is a photo.
        given = ["--seed", "1", "-o", "o{}", "--output=p{}", "-oq{}", "--report", "r{}",
                 "--report=s{}", "cur{}ly.jpg", "{=qx{touch PWNED}=}.jpg", "--files-from", "-o",
                 "l{}", "--set", "Text4={}", "--", "--report", "{}", "-o{}"]
        want = ["--seed", "1", "-o", "o2", "--output=p2", "-oq2", "--report", "r2",
                "--report=s2", "cur{}ly.jpg", "{=qx{touch PWNED}=}.jpg", "--files-from", "-o",
                "l{}", "--set", "Text4={}", "--", "--report", "{}", "-o{}"]
        cpus = cpu_count(self.container["resources"]["requests"]["cpu"])
        pod = self.run_words(self.container["command"] + given, self.pod_env(k - 1))
        self.assertEqual(pod, ["paint", "--shard", f"{k}/{n}", "-j", cpus] + want)
        self.assertEqual(pod, self.run_words(["bash", SBATCH] + given, self.task_env(k, n, cpus)))

    def test_a_shard_of_its_own_is_refused(self):
        n = self.spec["completions"]
        cpus = cpu_count(self.container["resources"]["requests"]["cpu"])
        for shard in (["--shard", "1/2"], ["--shard=1/2"]):
            with self.subTest(shard=shard):
                given = ["--seed", "1"] + shard + ["a.jpg"]
                for command, env in ((self.container["command"], self.pod_env(0)),
                                     (["bash", SBATCH], self.task_env(1, n, cpus))):
                    run = subprocess.run(command + given, env=env, stdout=subprocess.PIPE,
                                         stderr=subprocess.PIPE, check=False)
                    self.assertEqual((run.returncode, run.stdout), (2, b""), command)
                    self.assertIn(b"--shard", run.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
