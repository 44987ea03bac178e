package com.quarnell.ombrisk3d;

import com.quarnell.ombrisk3d.geometry.KGeometryResource;

/** What a scene stream says, as far as the runtime reads it. */
class KSceneDescription {
	public var header:KSceneHeader;
	/** 0xRRGGBB */
	public var ambient:Int = 0;
	public var cameras:Array<KCameraInfo> = [];
	/** The camera the movie starts in, or -1 when it starts in a static view. */
	public var mainCameraId:Float = -1;
	public var staticView:KStaticView = null;
	/** The geometry resources, in the order of the stream; BuildResource builds their meshes. */
	public var resources(default, null):Array<KGeometryResource> = [];
	/** Seconds the creators took to build the meshes, resource by resource. */
	public var buildSeconds(default, null):Array<Float> = [];
	/** What the records attached to each resource do to it, in stream order. */
	var m_steps:Array<Array<Void->Bool>> = [];
	/** Records read before the end record. */
	public var recordCount:Int = 0;

	public function new(header:KSceneHeader) {
		this.header = header;
	}

	public function AddResource(resource:KGeometryResource):Void {
		resources.push(resource);
		buildSeconds.push(0.0);
		m_steps.push([]);
	}

	/** A step of the last resource added: its common block or its creator. */
	public function AddStep(step:Void->Bool):Void {
		m_steps[m_steps.length - 1].push(step);
	}

	/**
	 * Runs the steps of resource `index`: builds its mesh. Null, or why the
	 * mesh cannot be built. A scene builds its meshes one by one, so that a
	 * player can spread them over frames.
	 */
	public function BuildResource(index:Int):String {
		var r = resources[index];
		var started = haxe.Timer.stamp();
		for (step in m_steps[index]) {
			if (!step())
				return 'resource ${r.id}: ${r.error}';
		}
		m_steps[index] = [];
		buildSeconds[index] += haxe.Timer.stamp() - started;
		return null;
	}

	/** Builds every mesh; null, or the first reason a mesh cannot be built. */
	public function BuildAllResources():String {
		for (i in 0...resources.length) {
			var error = BuildResource(i);
			if (error != null)
				return error;
		}
		return null;
	}

	/** One line for the page: what was read. */
	public function Summary():String {
		var h = header;
		return 'scene parsed: stage ${h.StageWidth()}x${h.StageHeight()}, ${h.framesPerSecond} fps, ${h.totalFrames} frames, '
			+ 'background #${StringTools.hex(h.background, 6)}, $recordCount records';
	}

	/**
	 * One line for the page on the meshes built: how many, their size, the
	 * time it took, and resource by resource id, vertices, faces and
	 * milliseconds.
	 */
	public function GeometrySummary():String {
		var vertices = 0;
		var faces = 0;
		var total = 0.0;
		var each = [];
		for (i in 0...resources.length) {
			var r = resources[i];
			vertices += r.vertexCount;
			faces += r.GetFaceCount();
			total += buildSeconds[i];
			each.push('#${r.id} ${r.vertexCount}/${r.GetFaceCount()} ${Milliseconds(buildSeconds[i])} ms');
		}
		return 'geometry built: ${resources.length} resources, $vertices vertices, $faces faces in ${Milliseconds(total)} ms (${each.join(", ")})';
	}

	static function Milliseconds(seconds:Float):Int {
		return Math.round(seconds * 1000);
	}
}
